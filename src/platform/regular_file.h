// Input files of the tools, opened without blocking and taken only when they are regular
// files, so that a FIFO or a device in place of a database or a dump is refused at once
// instead of hanging the tool.
#pragma once

#include <cstdio>
#include <string>

namespace keldrun::platform {

// A descriptor open for reading on the regular file `path`, or -1 with `error` set to the
// reason ("not a regular file", or the system's words for a failed open).
int open_regular_file(const std::string& path, std::string& error);

// The same as a stdio stream ("rb"), or nullptr with `error` set.
std::FILE* open_regular_stream(const std::string& path, std::string& error);

// Reads the whole regular file `path` into `contents`. False with `error` set.
bool read_regular_file(const std::string& path, std::string& contents, std::string& error);

}  // namespace keldrun::platform
