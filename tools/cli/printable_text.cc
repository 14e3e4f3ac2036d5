// SPDX-License-Identifier: MIT
// Control bytes shown escaped (see printable_text.h).
#include "cli/printable_text.h"

namespace keldrun::tools::cli {

// Copies text byte by byte, escaping control bytes: ESC becomes "\x1B". The unsigned cast matters
// where char is signed, as UTF-8 bytes would otherwise test below 0x20.
std::string printable_text(std::string_view text) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace keldrun::tools::cli
