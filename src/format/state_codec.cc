// SPDX-License-Identifier: MIT
// The SessionState to and from the state file's bytes, laid out by state_layout.h.
#include "format/state_codec.h"

#include <cstring>

#include "format/byte_coding.h"

namespace keldrun::format {

// Each field goes to its own offset from the layout table, so the order of these statements
// doesn't matter, but a field added here must also be added to decode_session_state. The widths
// 2+2+7+4+4+21+2+12+3+41 make up the 98 bytes.
void encode_session_state(const SessionState& state, unsigned char bytes[kStateFileSize]) {
  put_i16(bytes + kStateMenuState.offset, state.menu_state);
  put_u16(bytes + kStateGenerationTag.offset, state.generation_tag);
  // The width counts the NUL: seven bytes for a six-character key. The copy doesn't stop at a NUL,
  // so bytes left behind a shorter text are stored too.
  std::memcpy(bytes + kStateZipKey.offset, state.zip_key, kStateZipKey.width);
  put_i32(bytes + kStateMatchPos.offset, state.match_pos);
  put_i32(bytes + kStateListPos.offset, state.list_pos);
  std::memcpy(bytes + kStateLastName.offset, state.last_name, kStateLastName.width);
  std::memcpy(bytes + kStateInitial.offset, state.initial, kStateInitial.width);
  std::memcpy(bytes + kStateFirstName.offset, state.first_name, kStateFirstName.width);
  std::memcpy(bytes + kStateStateCode.offset, state.state_code, kStateStateCode.width);
  std::memcpy(bytes + kStateCityKey.offset, state.city_key, kStateCityKey.width);
}

// Values are taken as stored, with no range check on the menu state or positions.
SessionState decode_session_state(const unsigned char bytes[kStateFileSize]) {
  SessionState state;
  state.menu_state = get_i16(bytes + kStateMenuState.offset);
  state.generation_tag = get_u16(bytes + kStateGenerationTag.offset);
  // The static_asserts in state_codec.h tie each array's size to its width, which keeps these
  // copies within their arrays.
  std::memcpy(state.zip_key, bytes + kStateZipKey.offset, kStateZipKey.width);
  state.match_pos = get_i32(bytes + kStateMatchPos.offset);
  state.list_pos = get_i32(bytes + kStateListPos.offset);
  std::memcpy(state.last_name, bytes + kStateLastName.offset, kStateLastName.width);
  std::memcpy(state.initial, bytes + kStateInitial.offset, kStateInitial.width);
  std::memcpy(state.first_name, bytes + kStateFirstName.offset, kStateFirstName.width);
  std::memcpy(state.state_code, bytes + kStateStateCode.offset, kStateStateCode.width);
  std::memcpy(state.city_key, bytes + kStateCityKey.offset, kStateCityKey.width);
  return state;
}

}  // namespace keldrun::format
