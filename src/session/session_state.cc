// Byte layout of the state file: offsets 0 menu_state, 2 reserved, 4 zip_key, 11 match_pos,
// 15 list_pos, 19 last_name, 40 initial, 42 first_name, 54 state_code, 57 city_key.
#include "session/session_state.h"

#include <cstring>

namespace keldrun {
namespace {

// Converts a session's menu position to and from a fixed record of bytes, with each number stored
// low byte first whatever the machine's own order. Encoding and decoding mirror each other, so an
// offset or length changed in one must change in the other, or state already stored is misread.
void put16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  // Shifting the unsigned copy keeps negative positions well defined: -2 is written as FE FF FF
  // FF.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
}

uint16_t get16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

int32_t get32(const unsigned char* at) {
  uint32_t bits = 0;
  // The highest byte goes in first, and the later shifts move it up to its place.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | at[i];
  return static_cast<int32_t>(bits);
}

}  // namespace

void encode_session_state(const SessionState& state, unsigned char bytes[kStateFileSize]) {
  put16(bytes + 0, static_cast<uint16_t>(state.menu_state));
  put16(bytes + 2, state.reserved);
  std::memcpy(bytes + 4, state.zip_key, 7);
  put32(bytes + 11, state.match_pos);
  put32(bytes + 15, state.list_pos);
  std::memcpy(bytes + 19, state.last_name, 21);
  std::memcpy(bytes + 40, state.initial, 2);
  std::memcpy(bytes + 42, state.first_name, 12);
  std::memcpy(bytes + 54, state.state_code, 3);
  // The last field ends at 57 + 41 = 98, which fills the record.
  std::memcpy(bytes + 57, state.city_key, 41);
}

// The whole record must be filled beforehand; read_state ends the run on a shorter read.
SessionState decode_session_state(const unsigned char bytes[kStateFileSize]) {
  SessionState state;
  state.menu_state = static_cast<int16_t>(get16(bytes + 0));
  state.reserved = get16(bytes + 2);
  std::memcpy(state.zip_key, bytes + 4, 7);
  state.match_pos = get32(bytes + 11);
  state.list_pos = get32(bytes + 15);
  std::memcpy(state.last_name, bytes + 19, 21);
  std::memcpy(state.initial, bytes + 40, 2);
  std::memcpy(state.first_name, bytes + 42, 12);
  std::memcpy(state.state_code, bytes + 54, 3);
  std::memcpy(state.city_key, bytes + 57, 41);
  return state;
}

}  // namespace keldrun
