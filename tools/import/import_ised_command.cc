// Placeholder for the import-ised subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int import_ised_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin import-ised: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
