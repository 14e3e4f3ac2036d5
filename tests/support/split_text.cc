// SPDX-License-Identifier: MIT
// Splitting test texts.
#include "split_text.h"

namespace keldrun::testing {

// Starts with one empty part and opens another at each separator, so "" gives one piece and "a||"
// three.
std::vector<std::string> split_text(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace keldrun::testing
