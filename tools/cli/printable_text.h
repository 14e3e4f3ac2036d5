// SPDX-License-Identifier: MIT
// Text from an input file or a command line made safe to print in a report: a control byte
// (an ESC that would drive the sysop's terminal, a NUL that would cut the message short) is
// shown as "\xHH" instead of being written as it is.
#pragma once

#include <string>
#include <string_view>

namespace keldrun::tools::cli {

// `text` with every byte below 0x20 and the byte 0x7F written as "\x" and two upper-case hex
// digits; every other byte as it is.
std::string printable_text(std::string_view text);

}  // namespace keldrun::tools::cli
