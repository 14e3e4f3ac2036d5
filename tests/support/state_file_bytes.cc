// SPDX-License-Identifier: MIT
// The state file's layout counted out by hand: offset, width and field, in file order.
#include "state_file_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace keldrun::testing {
namespace {

// Turns a session state into a fixed-size byte string and back. Both directions go through the
// same pair of number helpers and pair of text helpers, and both name each offset themselves, so a
// layout change must be made in the two functions alike. The offsets leave no gaps: each field
// starts where the one before it ends.
constexpr std::size_t kFileSize = 98;

// Low byte first: 0x1234 in width 2 is stored as 34 12.
void put_number(std::string& bytes, std::size_t offset, std::size_t width, uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

uint32_t number_at(const std::string& bytes, std::size_t offset, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Without the unsigned char step a byte such as 0xFF could sign-extend and set the higher bits
    // too.
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

// The width comes from the array type, so the whole array is copied, including bytes after a
// terminator.
template <std::size_t kWidth>
void put_text(std::string& bytes, std::size_t offset, const char (&text)[kWidth]) {
  std::memcpy(&bytes[offset], text, kWidth);
}

template <std::size_t kWidth>
void take_text(const std::string& bytes, std::size_t offset, char (&text)[kWidth]) {
  std::memcpy(text, bytes.data() + offset, kWidth);
}

}  // namespace

std::string state_file_bytes(const SessionState& state) {
  std::string bytes(kFileSize, '\0');
  put_number(bytes, 0, 2, static_cast<uint16_t>(state.menu_state));
  put_number(bytes, 2, 2, state.generation_tag);
  put_text(bytes, 4, state.zip_key);  // 7 bytes
  put_number(bytes, 11, 4, static_cast<uint32_t>(state.match_pos));
  put_number(bytes, 15, 4, static_cast<uint32_t>(state.list_pos));
  put_text(bytes, 19, state.last_name);   // 21 bytes
  put_text(bytes, 40, state.initial);     // 2 bytes
  put_text(bytes, 42, state.first_name);  // 12 bytes
  put_text(bytes, 54, state.state_code);  // 3 bytes
  // 57 + 41 = 98, which is kFileSize.
  put_text(bytes, 57, state.city_key);    // 41 bytes, to the end of the file
  return bytes;
}

SessionState state_from_file_bytes(const std::string& file_bytes) {
  std::string bytes = file_bytes.substr(0, kFileSize);
  bytes.resize(kFileSize, '\0');
  SessionState state;
  // Going through 16 bits restores the sign: 0xFFFF becomes -1.
  state.menu_state = static_cast<int16_t>(static_cast<uint16_t>(number_at(bytes, 0, 2)));
  state.generation_tag = static_cast<uint16_t>(number_at(bytes, 2, 2));
  take_text(bytes, 4, state.zip_key);
  state.match_pos = static_cast<int32_t>(number_at(bytes, 11, 4));
  state.list_pos = static_cast<int32_t>(number_at(bytes, 15, 4));
  take_text(bytes, 19, state.last_name);
  take_text(bytes, 40, state.initial);
  take_text(bytes, 42, state.first_name);
  take_text(bytes, 54, state.state_code);
  take_text(bytes, 57, state.city_key);
  return state;
}

}  // namespace keldrun::testing
