// Operand-only command lines of the subcommands.
#include "operands.h"

#include <cstdio>

namespace keldrun::tools {

// Gathers a subcommand's operands from left to right, stopping at the first help request or
// unknown option. The count is checked last, so --help works with any number of operands before
// it.
int collect_operands(int argc, char** argv, const char* usage, size_t count, const char* missing,
                     std::vector<std::string>& operands) {
  auto usage_error = [&](const std::string& message) {
    std::fprintf(stderr, "keldrun-admin %s: %s\n%s", argv[0], message.c_str(), usage);
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    // A lone "-" is accepted as an operand.
    if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option " + arg);
    operands.push_back(arg);
  }
  if (operands.size() != count) return usage_error(missing);
  return -1;
}

}  // namespace keldrun::tools
