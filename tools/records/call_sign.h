// SPDX-License-Identifier: MIT
// Call signs as the directory stores them: the six-character layout of field 0 (two-character
// prefix field, call-area digit, three-character suffix field, blank-padded, upper case), the
// typed compact form a user enters (W1AW, VE3ABC), and the byte order of the call-sign database.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/record_layout.h"

namespace keldrun::tools::records {

using format::kCallSignLength;

// Reads `text` as a call sign and fills `layout` (six characters, no NUL) with the stored form.
// Accepted: the typed form (one or two letters, one digit, one to three letters, nothing else)
// or the stored layout itself (exactly six characters: letter, letter or blank, digit, letter,
// then two suffix places that are letters, blank-padded on the right). Letters of either case.
// False for anything else; `layout` is then of no use.
bool parse_call_sign(std::string_view text, char layout[kCallSignLength]);

// True when `text` is exactly a stored layout (upper-case letters, as the databases hold it).
bool is_stored_call_sign(std::string_view text);

// The typed form of a stored layout: the letters and digits that the door's compaction
// (format/call_sign.h) puts at the front, without the blanks it fills in after them
// ("W 1AW " gives "W1AW").
std::string written_call_sign(const char layout[kCallSignLength]);

// The six characters in the order the call-sign database is sorted on and compared in:
// positions 2, 3, 4, 5, 0, 1 (digit, suffix, prefix).
void call_sign_order_bytes(const char layout[kCallSignLength], char out[kCallSignLength]);

}  // namespace keldrun::tools::records
