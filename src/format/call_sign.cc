// SPDX-License-Identifier: MIT
// The compaction of a stored call sign into its written form (see call_sign.h).
#include "format/call_sign.h"

namespace keldrun::format {

namespace {

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

size_t compact_call_sign(char* text) {
  size_t kept = 0;
  size_t dropped = 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (is_ascii_letter_or_digit(text[i])) {
      text[kept++] = text[i];
    } else {
      ++dropped;  // blanks, and any other byte, bytes above 127 included
    }
  }
  const size_t written = kept;
  for (size_t i = 0; i < dropped; ++i) text[kept++] = ' ';
  text[kept] = '\0';
  return written;
}

}  // namespace keldrun::format
