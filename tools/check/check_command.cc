// Placeholder for the check subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int check_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin check: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
