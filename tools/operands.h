// The command line of a subcommand that takes only operands: --help, refused options, and
// the operand count.
#pragma once

#include <string>
#include <vector>

namespace keldrun::tools {

// Collects the operands of argv (argv[0] is the subcommand's name). Returns -1 when the
// subcommand should go on with exactly `count` operands; otherwise the exit status to end
// with: 0 after printing `usage` for --help, 2 after a usage error naming `missing` when
// the count is wrong or an option is unknown.
int collect_operands(int argc, char** argv, const char* usage, size_t count, const char* missing,
                     std::vector<std::string>& operands);

}  // namespace keldrun::tools
