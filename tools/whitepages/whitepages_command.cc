// Placeholder for the whitepages subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int whitepages_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin whitepages: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
