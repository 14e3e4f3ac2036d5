// The door's fatal failure reports. Each prints its report and ends the run with status 0,
// without writing the state file, so the user's stored place survives.
#pragma once

namespace keldrun {

// A file that cannot be opened: the path and a blank, message 29, message 27.
[[noreturn]] void report_open_failure(const char* path);

// A line or entry that cannot be read: message 36, message 27.
[[noreturn]] void report_read_failure();

// The same with the file's path after message 36 ("%s \n"), as the index readers print it.
[[noreturn]] void report_read_failure_with_path(const char* path);

}  // namespace keldrun
