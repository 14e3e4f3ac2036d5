// SPDX-License-Identifier: MIT
// The line reads of one trial jump over the name database.
#include "lookup/skip_steps.h"

#include <cstring>

#include "platform/file.h"

namespace keldrun {

void JumpStart::take(const char* landed_line) {
  std::memcpy(line, landed_line, sizeof line);
  known = true;
}

int32_t read_trial_jump(platform::File& file, int32_t here, int32_t jump, JumpStart& here_start,
                        char* landed_line) {
  const int64_t target = static_cast<int64_t>(here) + jump;
  if (target >= platform::file_length(file)) return 0;
  // A start line read before gives what reading it again would: it was read whole then.
  if (here_start.known || (platform::file_seek(file, here) &&
                           read_line_at(here_start.line, LINE_READ_SIZE, file) > 0)) {
    here_start.known = true;
    // The rest of the line in which the target lies; p is the first whole line after it.
    platform::file_seek(file, static_cast<int32_t>(target));
    const int32_t p = read_line_at(landed_line, LINE_READ_SIZE, file);
    if (p > 0 && read_line_at(landed_line, LINE_READ_SIZE, file) > 0) return p;
  }
  return 0;
}

}  // namespace keldrun
