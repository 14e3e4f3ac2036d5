// SPDX-License-Identifier: MIT
// keldrun-admin rollback: makes the previous generation of a database directory live again,
// in one step, under the directory's build lock.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "commands.h"
#include "generation/generation_switch.h"

namespace keldrun::tools {
namespace {

constexpr const char* kDescription =
    "Switches DIR back to the generation the last build replaced (DIR.keldrun-previous), in\n"
    "one step; the generation it replaces becomes the previous one, so a second rollback\n"
    "switches forward again. A previous generation that is not complete (a database or index\n"
    "missing or not a regular file, or the directory a symbolic link) is refused with the\n"
    "reason, status 1, DIR unchanged. Exit status 75 when a build of DIR is running (--wait\n"
    "waits).";

// The command line of rollback.
struct RollbackOptions {
  bool wait = false;
  bool progress = false;
  std::string dir;
};

void define_command_line(cli::CommandLine& line, RollbackOptions& options) {
  line.flag("--wait", options.wait, "wait for a build of DIR to end instead of failing at once");
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the live database directory");
}

}  // namespace

int rollback_command(int argc, char** argv) {
  RollbackOptions options;
  cli::CommandLine command_line("rollback", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();

  GenerationSwitch generations(options.dir, "keldrun-admin rollback");
  // A build killed in its switch may have left it half done: begin ends it first, as the next
  // build would, so that the previous generation is the one that switch replaced.
  if (int status = generations.begin(options.wait, GenerationSwitch::Unchanged::kSaid);
      status != 0) {
    return status;
  }
  if (!generations.switch_to_previous()) return 1;
  std::printf("%s: the previous generation is live again\n", options.dir.c_str());
  return 0;
}

}  // namespace keldrun::tools
