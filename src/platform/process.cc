// SPDX-License-Identifier: MIT
// POSIX implementation of the process interface: exit, program path, PATH and the clock.
#include "platform/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace keldrun::platform {

bool flush_output() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void end_process(int status, EndProcessHandler handler) {
  if (!flush_output()) status = kOutputFailedStatus;
  if (handler != nullptr) handler(status);
  _exit(status);
}

void start_output() {
  // Static: standard output is the C library's, used until the process ends (and by a harness
  // after a run), so its buffer must outlive any one run.
  static char output_buffer[16384];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

const char* program_path(const char* argv0, char (&room)[kProgramPathRoom]) {
  if (argv0 != nullptr && argv0[0] == '/') return argv0;
  ssize_t got = readlink("/proc/self/exe", room, sizeof room - 1);
  if (got < 0) got = 0;
  room[got] = '\0';
  return room;
}

bool running_as_superuser() {
  return geteuid() == 0;
}

const char* search_path_variable() {
  const char* value = std::getenv("PATH");
  return value ? value : "";
}

const char* caller_name_variable() {
  const char* value = std::getenv(kCallerNameVariable);
  return value ? value : "";
}

int utc_year_of(int64_t seconds) {
  // Days since 1970 to a civil date, counted in 400-year eras from 0000-03-01 so that the
  // leap day ends each year of the count.
  int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) --days;
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 is March, 10 January
  return static_cast<int>(year_of_era + era * 400 + (month_index >= 10 ? 1 : 0));
}

int current_year() {
  std::time_t now = std::time(nullptr);
  // No time zone is more than 26 hours from UTC, so away from the turn of the year the local
  // year is the UTC year, which is plain arithmetic. localtime_r reads the time-zone file
  // (and so does the C library's gmtime_r, on its first call), which costs a short run about
  // as much as a database search.
  constexpr int64_t kWidestZoneOffset = 26 * 60 * 60;
  const int64_t seconds = static_cast<int64_t>(now);
  const int earlier = utc_year_of(seconds - kWidestZoneOffset);
  if (earlier == utc_year_of(seconds + kWidestZoneOffset)) return earlier;
  std::tm parts;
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
