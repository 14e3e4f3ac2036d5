// SPDX-License-Identifier: MIT
// Folding, cleaning and cutting of licence-data text (see record_text.h).
#include "import/record_text.h"

#include <cstdint>

namespace keldrun::tools {
namespace {

// ASCII forms of U+00C0 to U+00FF (capitals first, then small letters).
const char* const kLatin1Letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "X", "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  " ", "o", "u", "u", "u", "u", "y", "th", "y"};

// ASCII form of a code point above 0x7F; "" when it has none.
const char* fold_code_point(std::uint32_t cp) {
  // U+00E9 is entry 0xE9 - 0xC0 = 41, "e".
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1Letters[cp - 0xC0];
  switch (cp) {
    case 0xA0:
      return " ";
    case 0x152:
      return "OE";
    case 0x153:
      return "oe";
    case 0x160:
      return "S";
    case 0x161:
      return "s";
    case 0x178:
      return "Y";
    case 0x17D:
      return "Z";
    case 0x17E:
      return "z";
    case 0x2018:
    case 0x2019:
      return "'";
    case 0x201C:
    case 0x201D:
      return "\"";
    case 0x2013:
    case 0x2014:
      return "-";
    default:
      break;
  }
  if (cp >= 0x80 && cp <= 0x9F) return " ";  // C1 control characters
  // Such a character vanishes without leaving a blank: a euro sign between A and B gives "AB".
  return "";
}

// Windows-1252 meaning of the bytes 0x80 to 0x9F, as code points (0 where undefined).
const std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t cp1252_code_point(unsigned char byte) {
  // Outside this range the byte is its own code point, as in Latin-1. An undefined byte gives 0,
  // which folds to nothing.
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

// Length of a valid UTF-8 sequence at `at` (its code point in `cp`), or 0 when invalid.
std::size_t utf8_sequence(std::string_view raw, std::size_t at, std::uint32_t& cp) {
  unsigned char lead = static_cast<unsigned char>(raw[at]);
  std::size_t length;
  std::uint32_t value;
  // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences need no range test at the
  // end.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > raw.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(raw[at + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms, surrogates and values past the end of Unicode, which the lead byte
  // alone does not rule out.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  cp = value;
  return length;
}

void append_clean(std::string& out, char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  // "|" separates the fields of a record line, so it must not survive inside one.
  if (byte < 0x20 || byte == 0x7F || c == '|') c = ' ';
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Drops leading blanks and all but the first of a run; a single one may remain at the end for
  // clean_text to remove.
  if (c == ' ' && (out.empty() || out.back() == ' ')) return;
  out.push_back(c);
}

void append_folded(std::string& out, std::uint32_t cp) {
  for (const char* p = fold_code_point(cp); *p != '\0'; ++p) append_clean(out, *p);
}

}  // namespace

std::string clean_text(std::string_view raw, TextEncoding encoding) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    unsigned char byte = static_cast<unsigned char>(raw[at]);
    if (byte < 0x80) {
      append_clean(out, raw[at]);
      ++at;
      continue;
    }
    std::uint32_t cp = 0;
    // Decided for each character, not for the whole text: a byte that starts no valid sequence is
    // read as Windows-1252. "Montr", 0xE9, "al" gives "MONTREAL" even under kUtf8, because "a"
    // cannot continue the sequence.
    std::size_t length = encoding == TextEncoding::kUtf8 ? utf8_sequence(raw, at, cp) : 0;
    if (length == 0) {
      cp = cp1252_code_point(byte);
      length = 1;
    }
    append_folded(out, cp);
    at += length;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void cut_text(std::string& text, std::size_t room, bool at_word) {
  if (text.size() > room) {
    std::size_t cut = room;
    if (at_word && text[room] != ' ') {
      std::size_t blank = text.rfind(' ', room);
      // A word is kept whole only if at least half the room stays in use; otherwise the cut falls
      // inside it. "MAPLE LEAF CLUB" with room 12 has its last blank at 10 and becomes "MAPLE
      // LEAF".
      if (blank != std::string::npos && blank >= room / 2) cut = blank;
    }
    text.resize(cut);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

bool fits_callsign_shape(std::string_view text) {
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::size_t at = 0;
  while (at < text.size() && at < 2 && letter(text[at])) ++at;
  // Needs one or two capitals and then a digit. As at is now inside the text, the subtraction
  // below cannot wrap.
  if (at == 0 || at >= text.size() || text[at] < '0' || text[at] > '9') return false;
  std::size_t suffix = text.size() - at - 1;
  // "VE3ABC" leaves 6 - 2 - 1 = 3 letters and fits; "VE3" leaves none and "VE3ABCD" four, so both
  // fail.
  if (suffix < 1 || suffix > 3) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (!letter(text[k])) return false;
  }
  return true;
}

}  // namespace keldrun::tools
