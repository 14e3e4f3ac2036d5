// The line reads of one trial jump over the name database.
#include "lookup/skip_steps.h"

#include "platform/file.h"

namespace keldrun {

int32_t read_trial_jump(int32_t jump, char* here_line, char* landed_line) {
  platform::File& file = name_fd;
  const int32_t here = platform::file_tell(file);
  const int64_t target = static_cast<int64_t>(here) + jump;
  if (target >= platform::file_length(file)) return 0;
  if (read_line_at(here_line, LINE_READ_SIZE, file) > 0) {
    // The rest of the line in which the target lies; p is the first whole line after it.
    platform::file_seek(file, static_cast<int32_t>(target));
    const int32_t p = read_line_at(landed_line, LINE_READ_SIZE, file);
    if (p > 0 && read_line_at(landed_line, LINE_READ_SIZE, file) > 0) return p;
  }
  platform::file_seek(file, here);
  return 0;
}

}  // namespace keldrun
