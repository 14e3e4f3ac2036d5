// SPDX-License-Identifier: MIT
// keldrun-admin: the sysop's tool. Dispatches to one subcommand per folder of tools/.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "commands.h"
#include "keldrun_version.h"

namespace {

using keldrun::tools::Command;

// Looks the first argument up in a table of subcommands and hands the rest of the command line to
// the function found there. The table also feeds the usage text, so a new entry is both dispatched
// and listed. run() yields the exit status: 2 for a missing or unknown subcommand, 0 for help and
// version, otherwise whatever the subcommand returned. main() then flushes both output layers and
// may turn a success into a failure.
const Command kCommands[] = {
    {"host", "run a session at the terminal the way the bulletin board does",
     keldrun::tools::host_command},
    {"build", "build the four databases and their indexes from a records file",
     keldrun::tools::build_command},
    {"check", "verify a database directory", keldrun::tools::check_command},
    {"whitepages", "build the host's white-pages files", keldrun::tools::whitepages_command},
    {"sample", "write a synthetic records file and white-pages input",
     keldrun::tools::sample_command},
    {"import-uls", "turn the US amateur licence dump into a records file",
     keldrun::tools::import_uls_command},
    {"import-ised", "turn the Canadian amateur call-sign list into a records file",
     keldrun::tools::import_ised_command},
    {"doctor", "check an installation as the door will see it", keldrun::tools::doctor_command},
    {"update", "import, build, check and switch to a new generation of a directory",
     keldrun::tools::update_command},
    {"rollback", "switch a directory back to its previous generation",
     keldrun::tools::rollback_command},
    {"status", "show the live and previous generations of a directory and what changed",
     keldrun::tools::status_command},
    {"fetch-uls", "download the US licence dump and its dailies when they changed",
     keldrun::tools::fetch_uls_command},
    {"fetch-ised", "download the Canadian call-sign list when it changed",
     keldrun::tools::fetch_ised_command},
};

void print_usage(std::FILE* to) {
  std::fprintf(to, "usage: keldrun-admin SUBCOMMAND [ARGS...]\n\nsubcommands:\n");
  for (const Command& command : kCommands) {
    // The name column is 12 wide; the longest name now, "import-ised", takes 11, and a name longer
    // than 12 would push its summary out of line.
    std::fprintf(to, "  %-12s %s\n", command.name, command.summary);
  }
  std::fprintf(to, "\nkeldrun-admin SUBCOMMAND --help shows the subcommand's options.\n");
}

int run(int argc, char** argv) {
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_usage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("keldrun-admin %s\n", keldrun::kProjectVersion);
    return 0;
  }
  for (const Command& command : kCommands) {
    // The subcommand sees its own name as argv[0]: "keldrun-admin build R D" arrives as argc 3
    // with "build", "R", "D".
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "keldrun-admin: unknown subcommand '%s'\n\n", argv[1]);
  print_usage(stderr);
  return 2;
}

}  // namespace

// What a subcommand printed reaches its reader, or the run fails: output that could not be
// written (a full disk, a closed pipe) is never reported as success.
int main(int argc, char** argv) {
  int status = run(argc, argv);
  // Cleared so that a reason printed below comes from the flushing and not from some earlier call.
  errno = 0;
  std::cout.flush();
  // std::cout is flushed first because its bytes may pass through stdout's buffer. ferror also
  // catches a write that failed earlier, after which a flush of an empty buffer can still succeed.
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && !std::cout.fail();
  if (!written) {
    const int error = errno;
    std::fprintf(stderr, "keldrun-admin: cannot write standard output%s%s\n",
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    // A subcommand's own failure status is kept; only 0 is replaced.
    if (status == 0) status = 1;
  }
  return status;
}
