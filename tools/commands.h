// SPDX-License-Identifier: MIT
// The subcommands of keldrun-admin. Each gets its own arguments (argv[0] is the
// subcommand's name) and returns the exit status: 0 success, 1 problems found, 2 bad usage.
#pragma once

namespace keldrun::tools {

struct Command {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);
};

int host_command(int argc, char** argv);
int build_command(int argc, char** argv);
int check_command(int argc, char** argv);
int whitepages_command(int argc, char** argv);
int sample_command(int argc, char** argv);
int import_uls_command(int argc, char** argv);
int import_ised_command(int argc, char** argv);
int doctor_command(int argc, char** argv);
int update_command(int argc, char** argv);
int rollback_command(int argc, char** argv);
int status_command(int argc, char** argv);
int fetch_uls_command(int argc, char** argv);
int fetch_ised_command(int argc, char** argv);

}  // namespace keldrun::tools
