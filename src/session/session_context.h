// SPDX-License-Identifier: MIT
// SessionContext: the per-run record of configuration, host and user values, the typed
// line, the counter and the run's SessionState; the run's DoorRun (door_run.h) holds it.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

// Rooms of the texts, terminating NUL included.
constexpr int kPathRoom = 80;      // up to 79 characters
constexpr int kHostTextRoom = 81;  // up to 80 characters
constexpr int kInputLineRoom = 82;

struct SessionContext {
  int16_t page_size = 0;
  char host_config_path[kPathRoom] = {};
  char state_dir[kPathRoom] = {};
  char database_dir[kPathRoom] = {};
  char host_dir[kPathRoom] = {};
  char state_path[kPathRoom] = {};
  char config_path[kPathRoom] = {};
  char host_text_c[kHostTextRoom] = {};
  char host_text_v[kHostTextRoom] = {};
  char host_text_o[kHostTextRoom] = {};
  char user_text_i[13] = {};
  char user_text_u[7] = {};
  int8_t language = 0;
  char input_line[kInputLineRoom] = {};
  SessionState state;
  int16_t counter = 0;
};

// The version every banner prints.
inline constexpr const char* version_text = "0.01";

}  // namespace keldrun
