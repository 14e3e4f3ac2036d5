// SPDX-License-Identifier: MIT
// Counts with the noun that agrees (see plural.h).
#include "cli/plural.h"

namespace keldrun::tools::cli {

std::string count_of(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace keldrun::tools::cli
