// POSIX implementation of the process interface: exit, program path, PATH and the clock.
#include "platform/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace keldrun::platform {
namespace {

EndProcessHandler end_process_handler = nullptr;

}  // namespace

void end_process(int status) {
  std::fflush(stdout);
  if (end_process_handler != nullptr) end_process_handler(status);
  _exit(status);
}

void set_end_process_handler(EndProcessHandler handler) {
  end_process_handler = handler;
}

void start_output() {
  static char output_buffer[16384];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

const char* program_path(const char* argv0) {
  static char path[4096];
  if (argv0 != nullptr && argv0[0] == '/') return argv0;
  ssize_t got = readlink("/proc/self/exe", path, sizeof path - 1);
  if (got < 0) got = 0;
  path[got] = '\0';
  return path;
}

const char* search_path_variable() {
  const char* value = std::getenv("PATH");
  return value ? value : "";
}

int current_year() {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  // No time zone is more than 26 hours from UTC, so away from the turn of the year the local
  // year is the UTC year. gmtime_r needs no time-zone file; localtime_r reads one, which
  // costs a short run about as much as a database search.
  constexpr std::time_t kWidestZoneOffset = 26 * 60 * 60;
  std::tm earlier, later;
  std::time_t before = now - kWidestZoneOffset, after = now + kWidestZoneOffset;
  if (gmtime_r(&before, &earlier) != nullptr && gmtime_r(&after, &later) != nullptr &&
      earlier.tm_year == later.tm_year) {
    return earlier.tm_year + 1900;
  }
  if (localtime_r(&now, &parts) == nullptr) return 1970;
  return parts.tm_year + 1900;
}

CalendarDay current_day() {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  if (localtime_r(&now, &parts) == nullptr) return {1970, 1};
  return {parts.tm_year + 1900, parts.tm_yday + 1};
}

}  // namespace keldrun::platform
