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

// The number read as an unsigned 32-bit value, so that overflow wraps without undefined
// behaviour; the caller keeps the low bits it needs.
uint32_t read_decimal_bits(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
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

}  // namespace keldrun
