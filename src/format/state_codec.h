// SPDX-License-Identifier: MIT
// The state file's record and its codec: the user's place in the menu tree as the door holds
// it during a run, and the 98 bytes of state_layout.h it is stored as between runs.
#pragma once

#include <cstdint>

#include "format/state_layout.h"

namespace keldrun::format {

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

static_assert(sizeof(SessionState::zip_key) == kStateZipKey.width);
static_assert(sizeof(SessionState::last_name) == kStateLastName.width);
static_assert(sizeof(SessionState::initial) == kStateInitial.width);
static_assert(sizeof(SessionState::first_name) == kStateFirstName.width);
static_assert(sizeof(SessionState::state_code) == kStateStateCode.width);
static_assert(sizeof(SessionState::city_key) == kStateCityKey.width);

// The record as the 98 bytes of the state file, and back. Texts are copied whole, NUL bytes
// and all, so that a record decodes to what was encoded.
void encode_session_state(const SessionState& state, unsigned char bytes[kStateFileSize]);
SessionState decode_session_state(const unsigned char bytes[kStateFileSize]);

}  // namespace keldrun::format
