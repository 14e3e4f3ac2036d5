// SPDX-License-Identifier: MIT
// Cleaning of licence-data values into record-line text: folding accented letters to plain
// ASCII, upper case, no "|" or control bytes, single blanks, and cutting to a field's room.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldrun::tools {

// How the bytes of a source file are to be read.
enum class TextEncoding {
  kLatin1,  // one byte a character; 0x80-0x9F read as Windows-1252
  kUtf8,    // UTF-8; a byte that does not start a valid sequence is read as Windows-1252
};

// The value as record text: accented letters folded to ASCII (E acute to E, sharp s to SS),
// upper case, "|" and control bytes turned into blanks, blanks trimmed and runs of blanks made
// single. Characters with no ASCII form are left out.
std::string clean_text(std::string_view raw, TextEncoding encoding);

// Cuts `text` to at most `room` characters; with `at_word` the cut goes back to the last blank
// when that keeps at least half the room. Trailing blanks are removed afterwards.
void cut_text(std::string& text, std::size_t room, bool at_word = false);

// True when `text` has the shape of a call sign the door finds: one or two letters, one digit,
// one to three letters, nothing else (upper-case ASCII).
bool fits_callsign_shape(std::string_view text);

}  // namespace keldrun::tools
