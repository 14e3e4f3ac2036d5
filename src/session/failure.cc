// Fatal failure reports (see failure.h).
#include "session/failure.h"

#include <cstdio>
#include <string>

#include "platform/failure_channel.h"
#include "platform/process.h"
#include "platform/system_log.h"
#include "session/catalogue.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

const char* failure_session_name = nullptr;

}  // namespace

void set_failure_session_name(const char* name) {
  failure_session_name = name;
}

void tell_sysop_of_failure(const char* report, const char* path) {
  std::string notice = "session ";
  notice += failure_session_name != nullptr ? failure_session_name : "?";
  notice += ": ";
  notice += report;
  if (path != nullptr) {
    notice += ": ";
    notice += path;
  }
  // Control bytes of a name or path never reach the log as they are.
  for (char& c : notice) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  platform::write_system_log(notice.c_str());
  platform::tell_host_of_failure(notice.c_str());
}

void report_open_failure(const char* path) {
  tell_sysop_of_failure("cannot be opened", path);
  std::printf("%s ", path);
  print_message(kMessageCannotOpen);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

void report_read_failure() {
  tell_sysop_of_failure("a database file cannot be read, in the database directory",
                        session().database_dir);
  print_message(kMessageReadFailure);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

void report_read_failure_with_path(const char* path) {
  tell_sysop_of_failure("cannot be read", path);
  print_message(kMessageReadFailure);
  std::printf("%s \n", path);
  print_message(kMessageFailureEnd);
  platform::end_process(0);
}

}  // namespace keldrun
