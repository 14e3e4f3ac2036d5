// SPDX-License-Identifier: MIT
// Bounded text copies and the decimal reading rule.
#include "session/bounded_text.h"

#include <cstring>

namespace keldrun {

void copy_cut(char* out, size_t room, const char* text) {
  if (room == 0) return;
  size_t len = std::strlen(text);
  if (len > room - 1) len = room - 1;
  std::memcpy(out, text, len);
  out[len] = '\0';
}

bool join_to_room(char* out, size_t room, const char* a, const char* b) {
  size_t la = std::strlen(a);
  size_t lb = std::strlen(b);
  if (room == 0) return false;
  if (la + lb > room - 1) {
    out[0] = '\0';
    return false;
  }
  std::memmove(out, a, la);
  std::memmove(out + la, b, lb);
  out[la + lb] = '\0';
  return true;
}

namespace {

// Skips the leading white space and the one optional sign; returns where the digits begin.
const unsigned char* skip_to_digits(const char* text, bool& negative) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  return p;
}

// The number read as an unsigned 32-bit value, so that overflow wraps without undefined
// behaviour; the caller keeps the low bits it needs.
uint32_t read_decimal_bits(const char* text) {
  bool negative;
  const unsigned char* p = skip_to_digits(text, negative);
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  return negative ? 0u - value : value;
}

}  // namespace

int32_t read_decimal_32(const char* text) {
  return static_cast<int32_t>(read_decimal_bits(text));
}

int16_t read_decimal_16(const char* text) {
  return static_cast<int16_t>(static_cast<uint16_t>(read_decimal_bits(text) & 0xFFFFu));
}

bool read_decimal_within(const char* text, int32_t low, int32_t high, int32_t& value) {
  bool negative;
  const unsigned char* p = skip_to_digits(text, negative);
  if (*p < '0' || *p > '9') return false;
  // Once the magnitude passes every 32-bit number it only has to stay too large.
  int64_t magnitude = 0;
  const int64_t bound = static_cast<int64_t>(INT32_MAX) + 1;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (magnitude <= bound) magnitude = magnitude * 10 + (*p - '0');
  }
  const int64_t number = negative ? -magnitude : magnitude;
  if (number < low || number > high) return false;
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace keldrun
