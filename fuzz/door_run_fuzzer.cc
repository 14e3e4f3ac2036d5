// SPDX-License-Identifier: MIT
// libFuzzer target: one whole run of the door, in process, over a door installation whose
// files (configuration, host files, catalogues, state file, databases, indexes, white pages)
// and command line come from the fuzz input (layout in door_sandbox.h). The run is handed an
// end that throws instead of ending the process; the exception brings control back here, and
// on its way out destroys the run's DoorRun, which holds everything of the run, so that the
// next run starts as a new process would.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "door/run.h"
#include "door_sandbox.h"
#include "fuzz_sections.h"

namespace {

struct DoorEnded {
  int status;
};

[[noreturn]] void throw_door_ended(int status) {
  throw DoorEnded{status};
}

keldrun::fuzz::DoorSandbox* sandbox = nullptr;

void remove_sandbox() {
  delete sandbox;
  sandbox = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Drive letters stay unmapped: no fuzzed path can reach outside the sandbox through them.
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    char name[] = "KELDRUN_DRIVE_X";
    name[sizeof name - 2] = drive;
    unsetenv(name);
  }
  // The door's output is not looked at; KELDRUN_FUZZ_SHOW_OUTPUT keeps it for debugging.
  if (std::getenv("KELDRUN_FUZZ_SHOW_OUTPUT") == nullptr) {
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
      close(null_fd);
    }
  }
  sandbox = new keldrun::fuzz::DoorSandbox();
  std::atexit(remove_sandbox);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<keldrun::fuzz::FuzzSection> sections = keldrun::fuzz::split_sections(input);
  if (!sandbox->lay_out(sections)) return -1;

  std::vector<std::string>& arguments = sandbox->arguments();
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  sandbox->enter();
  try {
    keldrun::run_door(static_cast<int>(arguments.size()), argv.data(), throw_door_ended);
  } catch (const DoorEnded&) {
  }
  std::fflush(stdout);
  sandbox->leave();
  return 0;
}
