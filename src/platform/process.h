// SPDX-License-Identifier: MIT
// The process as the door sees it: how it ends, where its program file is, its environment
// and the system date.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrun::platform {

// The status of a run whose output could not be written: the door's failure status.
constexpr int kOutputFailedStatus = 0;

// For the test and fuzz programs only (the door's own runs have none): called by end_process
// with the status instead of ending the process, so that the in-process fuzz target gets
// control back (its handler throws) and the unit tests can tell an unexpected end from a
// pass. If the handler returns, the process ends as usual.
using EndProcessHandler = void (*)(int status);

// Flushes standard output and ends the process with `status`, or with kOutputFailedStatus
// when any of the run's output could not be written; with a `handler`, calls it first.
[[noreturn]] void end_process(int status, EndProcessHandler handler = nullptr);

// Flushes standard output; false when any of the run's output so far could not be written.
bool flush_output();

// Sets standard output up for the run (fully buffered).
void start_output();

// The program path of argument 0: an absolute argv[0] as it stands, otherwise the absolute
// path of the running executable, read into `room`. Empty when neither can be had.
constexpr size_t kProgramPathRoom = 4096;
const char* program_path(const char* argv0, char (&room)[kProgramPathRoom]);

// The PATH environment variable (empty when unset) and the separator of its entries.
const char* search_path_variable();
constexpr char kSearchPathSeparator = ':';
// The separator the door puts between a directory and a file name it looks for.
constexpr char kDirectorySeparator = '/';

// The caller's name a host hands the door in the environment variable KELDRUN_CALLER_NAME
// (the host tool's --dropfile does), for the welcome of a user without a record in INF.SYS;
// empty when unset.
const char* caller_name_variable();
constexpr const char* kCallerNameVariable = "KELDRUN_CALLER_NAME";

// True when the process runs as the superuser, whom file permissions do not stop.
bool running_as_superuser();

// The current year of the system clock (for example 2026).
int current_year();

// Today's date in local time: the year and the day of the year, 1 for 1 January.
struct CalendarDay {
  int year;
  int day_of_year;
};
CalendarDay current_day();

// The UTC year (Gregorian calendar) of a time in seconds since 1970-01-01 00:00:00 UTC.
int utc_year_of(int64_t seconds);

}  // namespace keldrun::platform
