// SPDX-License-Identifier: MIT
// Fatal failure reports (see failure.h).
#include "session/failure.h"

#include <cstdio>
#include <string>

#include "platform/failure_channel.h"
#include "platform/system_log.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {
// Turns a fatal failure into a sysop notice, a user message and the end of the run. Each report
// sends the notice first, then prints through the run's catalogue, and finishes in run.end, which
// flushes standard output and does not return. Callers count on that: load_host_config goes
// straight on to read its file after the open check.
void tell_sysop_of_failure(const DoorRun& run, const char* report, const char* path) {
  std::string notice = "session ";
  notice += run.session_name != nullptr ? run.session_name : "?";
  notice += ": ";
  notice += report;
  if (path != nullptr) {
    notice += ": ";
    notice += path;
  }
  // Control bytes of a name or path never reach the log as they are.
  for (char& c : notice) {
    // The cast keeps bytes from 0x80 up as they are: where char is signed, 0xC3 would compare as
    // -61, below 0x20, and become '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  platform::write_system_log(notice.c_str());
  platform::tell_host_of_failure(notice.c_str());
}

void report_open_failure(DoorRun& run, const char* path) {
  tell_sysop_of_failure(run, "cannot be opened", path);
  std::printf("%s ", path);
  run.catalogue.print_message(kMessageCannotOpen);
  run.catalogue.print_message(kMessageFailureEnd);
  run.end(0);
}

// The caller passes no path, so the notice carries the database directory and cannot tell which
// file failed.
void report_read_failure(DoorRun& run) {
  tell_sysop_of_failure(run, "a database file cannot be read, in the database directory",
                        run.context.database_dir);
  run.catalogue.print_message(kMessageReadFailure);
  run.catalogue.print_message(kMessageFailureEnd);
  run.end(0);
}

void report_read_failure_with_path(DoorRun& run, const char* path) {
  tell_sysop_of_failure(run, "cannot be read", path);
  run.catalogue.print_message(kMessageReadFailure);
  std::printf("%s \n", path);
  run.catalogue.print_message(kMessageFailureEnd);
  run.end(0);
}

}  // namespace keldrun
