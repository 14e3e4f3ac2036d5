// Placeholder for the import-uls subcommand until it is written.
#include <cstdio>

#include "commands.h"

namespace keldrun::tools {

int import_uls_command(int, char**) {
  std::fprintf(stderr, "keldrun-admin import-uls: not available yet\n");
  return 2;
}

}  // namespace keldrun::tools
