// SPDX-License-Identifier: MIT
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

// How the program is started beyond its arguments.
struct ChildSettings {
  // "NAME=VALUE" entries set in the program's environment (others are inherited).
  std::vector<std::string> environment;
  // Standard input from /dev/null instead of this process's own.
  bool input_from_null = false;
  // Hand the program the write end of a pipe, named in KELDRUN_REPORT_FD
  // (failure_channel.h), and collect what it writes there.
  bool failure_channel = false;
};

// Runs the program at the path `args[0]` with the arguments `args` (argument 0 included),
// sharing this process's standard error (and its standard input unless `settings` says
// otherwise), its standard output read through a pipe and handed to `output`; standard
// output is flushed first. Returns the program's exit status once it has ended, or -1 when
// it could not be started or did not exit normally. When the program file cannot be run,
// "LABEL: cannot start PATH: reason" goes to standard error (`label` the caller's name) and
// the status is 127. With a failure channel, `report` receives what the program wrote on it
// (empty when nothing). The program starts with the default handling of every signal and
// none blocked.
int run_program(const std::vector<std::string>& args, const char* label, const OutputSink& output,
                const ChildSettings& settings = {}, std::string* report = nullptr);

}  // namespace keldrun::platform
