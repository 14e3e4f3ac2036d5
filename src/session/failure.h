// SPDX-License-Identifier: MIT
// The door's fatal failure reports. Each prints its report and ends the run with status 0,
// without writing the state file, so the user's stored place survives.
#pragma once

namespace keldrun {

struct DoorRun;

// A file that cannot be opened: the path and a blank, message 29, message 27.
[[noreturn]] void report_open_failure(DoorRun& run, const char* path);

// A line or entry that cannot be read: message 36, message 27.
[[noreturn]] void report_read_failure(DoorRun& run);

// The same with the file's path after message 36 ("%s \n"), as the index readers print it.
[[noreturn]] void report_read_failure_with_path(DoorRun& run, const char* path);

// Every fatal failure also reaches the sysop: a line in the system log (ident "keldrun") and,
// when the host tool started the run, on its failure channel (platform/failure_channel.h):
// "session NAME: REPORT: PATH" (NAME the run's session_name), or without ": PATH" when `path` is
// null. What the user sees and the exit status stay as they are.
void tell_sysop_of_failure(const DoorRun& run, const char* report, const char* path);

}  // namespace keldrun
