// SPDX-License-Identifier: MIT
// Little-endian numbers as every binary file of KELDRUN stores them (state files, sparse
// indexes, the host's white-pages index): two's complement, least significant byte first.
#pragma once

#include <cstdint>

namespace keldrun::format {

inline void put_u16(unsigned char* out, uint16_t value) {
  out[0] = static_cast<unsigned char>(value & 0xFF);
  out[1] = static_cast<unsigned char>(value >> 8);
}

inline void put_u32(unsigned char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

inline void put_i16(unsigned char* out, int16_t value) {
  put_u16(out, static_cast<uint16_t>(value));
}

inline void put_i32(unsigned char* out, int32_t value) {
  put_u32(out, static_cast<uint32_t>(value));
}

inline uint16_t get_u16(const unsigned char* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

inline uint32_t get_u32(const unsigned char* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
         (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

// The conversions to signed types are modular (well defined since C++20).
inline int16_t get_i16(const unsigned char* in) {
  return static_cast<int16_t>(get_u16(in));
}

inline int32_t get_i32(const unsigned char* in) {
  return static_cast<int32_t>(get_u32(in));
}

}  // namespace keldrun::format
