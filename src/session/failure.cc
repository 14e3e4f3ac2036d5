// Fatal failure reports (see failure.h).
#include "session/failure.h"

#include <cstdio>

#include "platform/process.h"
#include "session/catalogue.h"
#include "session/messages.h"

namespace keldrun {

// The path goes through printf, not expand_macros, so a "$" in it prints as it stands; it shows
// even when no catalogue is open and print_message prints nothing.
void report_open_failure(const char* path) {
  std::printf("%s ", path);
  print_message(kMessageCannotOpen);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

void report_read_failure() {
  print_message(kMessageReadFailure);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

void report_read_failure_with_path(const char* path) {
  print_message(kMessageReadFailure);
  // The line end here keeps the closing message off the path's line.
  std::printf("%s \n", path);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

}  // namespace keldrun
