// keldrun-admin rollback: makes the previous generation of a database directory live again,
// in one step, under the directory's build lock.
#include <cstdio>
#include <string>
#include <vector>

#include "build/build_options.h"
#include "commands.h"
#include "platform/directory_generation.h"

namespace keldrun::tools {
namespace {

const char kUsage[] =
    "usage: keldrun-admin rollback [--wait] DIR\n"
    "\n"
    "Switches DIR back to the generation the last build replaced (DIR.keldrun-previous), in\n"
    "one step; the generation it replaces becomes the previous one, so a second rollback\n"
    "switches forward again. Exit status 75 when a build of DIR is running (--wait waits).\n";

// The command line of rollback.
struct RollbackOptions {
  bool wait = false;
  std::string dir;
};

int usage_error(const char* message, const std::string& detail = "") {
  std::fprintf(stderr, "keldrun-admin rollback: %s%s\n%s", message, detail.c_str(), kUsage);
  return 2;
}

}  // namespace

int rollback_command(int argc, char** argv) {
  RollbackOptions options;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--wait") {
      options.wait = true;
    } else {
      return usage_error("unknown option ", arg);
    }
  }
  if (operands.size() != 1) return usage_error("expected DIR");
  options.dir = operands[0];
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();

  std::string error;
  platform::DirectoryLock lock;
  platform::DirectoryLock::Result locked = lock.lock(options.dir, options.wait, error);
  if (locked != platform::DirectoryLock::Result::kLocked) {
    std::fprintf(stderr, "keldrun-admin rollback: %s\n", error.c_str());
    return locked == platform::DirectoryLock::Result::kBusy ? build::kDirectoryBusyStatus : 1;
  }
  if (!platform::switch_to_previous(options.dir, error)) {
    std::fprintf(stderr, "keldrun-admin rollback: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: the previous generation is live again\n", options.dir.c_str());
  return 0;
}

}  // namespace keldrun::tools
