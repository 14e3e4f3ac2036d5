// SPDX-License-Identifier: MIT
// Distinct call signs for generated test records.
#pragma once

#include <string>

namespace keldrun::testing {

// Call sign number `n`: A1AAA, A1AAB, ..., A1ZZZ, A2AAA, ... (digit 1 to 9, suffix AAA to
// ZZZ), distinct for n below 9 * 26 * 26 * 26.
std::string generated_call(int n);

}  // namespace keldrun::testing
