// Starting another program and relaying what it writes: the host tool runs the door once
// for every typed line this way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace keldrun::platform {

// Receives the program's standard output piece by piece, as it arrives.
using OutputSink = std::function<void(const char* bytes, std::size_t count)>;

// Runs the program at the path `args[0]` with the arguments `args` (argument 0 included),
// sharing this process's standard input and error, its standard output read through a pipe
// and handed to `output`; standard output is flushed first. Returns the program's exit
// status once it has ended, or -1 when it could not be started or did not exit normally.
// When the program file cannot be run, "LABEL: cannot start PATH: reason" goes to standard
// error (`label` the caller's name) and the status is 127.
int run_program(const std::vector<std::string>& args, const char* label, const OutputSink& output);

}  // namespace keldrun::platform
