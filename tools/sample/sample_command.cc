// Placeholder for the sample subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int sample_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin sample: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
