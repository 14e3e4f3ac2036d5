// Fatal failure reports (see failure.h).
#include "session/failure.h"

#include <cstdio>

#include "platform/process.h"
#include "session/catalogue.h"

namespace keldrun {

void report_open_failure(const char* path) {
  std::printf("%s ", path);
  print_message(29);
  print_message(27);
  platform::end_process(0);
}

void report_read_failure() {
  print_message(36);
  print_message(27);
  platform::end_process(0);
}

void report_read_failure_with_path(const char* path) {
  print_message(36);
  std::printf("%s \n", path);
  print_message(27);
  platform::end_process(0);
}

}  // namespace keldrun
