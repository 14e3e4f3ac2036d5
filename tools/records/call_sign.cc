// SPDX-License-Identifier: MIT
// Call-sign layout, typed form and sort order (see call_sign.h).
#include "records/call_sign.h"

#include <cstring>

#include "format/call_sign.h"
#include "format/record_layout.h"

namespace keldrun::tools::records {

namespace {

// Checks call signs and converts them between written text and a fixed layout: prefix in positions
// 0 and 1, digit in 2, suffix in 3 to 5, with spaces for absent letters. Typed "k1ab" becomes "K
// 1AB ". Parsing accepts either form and upper-cases it, and the writing and ordering functions
// take a layout without checking it again.
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_upper_letter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One or two letters, a digit, one to three letters, with nothing after.
bool parse_typed(std::string_view text, char layout[kCallSignLength]) {
  std::size_t i = 0;
  std::size_t n = text.size();
  // Three is the shortest form, as in "K1A", so text[1] can be read below without a further check.
  if (n < 3 || n > 6) return false;
  if (!is_letter(text[i])) return false;
  layout[0] = upper(text[i++]);
  if (is_letter(text[i])) {
    layout[1] = upper(text[i++]);
  } else {
    layout[1] = ' ';
  }
  if (i >= n || !is_digit(text[i])) return false;
  layout[2] = text[i++];
  std::size_t suffix = 0;
  while (i < n && suffix < 3 && is_letter(text[i])) layout[3 + suffix++] = upper(text[i++]);
  // "K1ABCD" passes the length test but leaves D unread after three suffix letters, so it is
  // refused here.
  if (suffix == 0 || i != n) return false;
  while (suffix < 3) layout[3 + suffix++] = ' ';
  return true;
}

bool parse_layout(std::string_view text, char layout[kCallSignLength]) {
  if (text.size() != kCallSignLength) return false;
  if (!is_letter(text[0]) || !(is_letter(text[1]) || text[1] == ' ')) return false;
  if (!is_digit(text[2]) || !is_letter(text[3])) return false;
  if (!(is_letter(text[4]) || text[4] == ' ')) return false;
  if (!(is_letter(text[5]) || text[5] == ' ')) return false;
  if (text[4] == ' ' && text[5] != ' ') return false;  // the suffix is padded on the right only
  for (std::size_t i = 0; i < kCallSignLength; ++i) layout[i] = upper(text[i]);
  return true;
}

}  // namespace

bool parse_call_sign(std::string_view text, char layout[kCallSignLength]) {
  // A failed parse_typed may already have written part of `layout`; parse_layout overwrites it on
  // success, and after false its content must not be used.
  return parse_typed(text, layout) || parse_layout(text, layout);
}

bool is_stored_call_sign(std::string_view text) {
  char layout[kCallSignLength];
  if (!parse_layout(text, layout)) return false;
  // parse_layout also accepts lower case, so the original text is checked again: "k 1ab " fails
  // here.
  for (std::size_t i = 0; i < kCallSignLength; ++i) {
    if (text[i] != ' ' && !is_digit(text[i]) && !is_upper_letter(text[i])) return false;
  }
  return true;
}

std::string written_call_sign(const char layout[kCallSignLength]) {
  char text[kCallSignLength + 1];
  std::memcpy(text, layout, kCallSignLength);
  text[kCallSignLength] = '\0';
  return std::string(text, format::compact_call_sign(text));
}

void call_sign_order_bytes(const char layout[kCallSignLength], char out[kCallSignLength]) {
  // `out` must not overlap `layout`, since positions are still read after others are written.
  for (std::size_t i = 0; i < kCallSignLength; ++i) out[i] = layout[format::kCallSignOrder[i]];
}

}  // namespace keldrun::tools::records
