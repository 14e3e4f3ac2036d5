// SPDX-License-Identifier: MIT
// Control bytes in report text shown as "\xHH"; every other byte kept.
#include <gtest/gtest.h>

#include <string>

#include "cli/printable_text.h"

namespace keldrun::tools {
namespace {

TEST(PrintableText, ControlBytesAreEscaped) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"W1AW", "W1AW"},
      {"\x1B[31mRED", "\\x1B[31mRED"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"\x7F", "\\x7F"},
      {"K:\\HOST\\", "K:\\HOST\\"},              // a backslash stays as it is
      {"caf\xC3\xA9 \xE9", "caf\xC3\xA9 \xE9"},  // bytes above 0x7F stay as they are
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::printable_text(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace keldrun::tools
