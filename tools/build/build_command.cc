// Placeholder for the build subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int build_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin build: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
