// SPDX-License-Identifier: MIT
// Counts in the tools' messages with the noun that agrees: "1 line", "2 lines".
#pragma once

#include <cstdint>
#include <string>

namespace keldrun::tools::cli {

// "N one" when `count` is 1, else "N many".
std::string count_of(uint64_t count, const char* one, const char* many);

}  // namespace keldrun::tools::cli
