// SessionState: the user's place in the menu tree, carried from one run to the next in the
// 98-byte state file, and its byte layout (packed, little-endian, no gaps).
#pragma once

#include <cstdint>

#include "format/state_layout.h"

namespace keldrun {

struct SessionState {
  int16_t menu_state = 0;
  uint16_t generation_tag = 0;  // the database generation its positions came from
  char zip_key[7] = {};
  int32_t match_pos = 0;
  int32_t list_pos = 0;
  char last_name[21] = {};
  char initial[2] = {};
  char first_name[12] = {};
  char state_code[3] = {};
  char city_key[41] = {};
};

constexpr int kStateFileSize = static_cast<int>(format::kStateFileSize);

static_assert(sizeof(SessionState::zip_key) == format::kStateZipKey.width);
static_assert(sizeof(SessionState::last_name) == format::kStateLastName.width);
static_assert(sizeof(SessionState::initial) == format::kStateInitial.width);
static_assert(sizeof(SessionState::first_name) == format::kStateFirstName.width);
static_assert(sizeof(SessionState::state_code) == format::kStateStateCode.width);
static_assert(sizeof(SessionState::city_key) == format::kStateCityKey.width);

// The record as the 98 bytes of the state file, and back.
void encode_session_state(const SessionState& state, unsigned char bytes[kStateFileSize]);
SessionState decode_session_state(const unsigned char bytes[kStateFileSize]);

}  // namespace keldrun
