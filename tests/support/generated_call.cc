// SPDX-License-Identifier: MIT
// Distinct call signs for generated test records.
#include "generated_call.h"

namespace keldrun::testing {

std::string generated_call(int n) {
  std::string call = "A0AAA";
  call[1] = static_cast<char>('1' + n / (26 * 26 * 26) % 9);
  call[2] = static_cast<char>('A' + n / (26 * 26) % 26);
  call[3] = static_cast<char>('A' + n / 26 % 26);
  call[4] = static_cast<char>('A' + n % 26);
  return call;
}

}  // namespace keldrun::testing
