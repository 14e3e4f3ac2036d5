// SPDX-License-Identifier: MIT
// Terminating the stored texts of a SessionState (see stored_texts.h).
#include "lookup/stored_texts.h"

namespace keldrun {

void terminate_stored_texts(SessionState& state) {
  state.zip_key[sizeof state.zip_key - 1] = '\0';
  state.last_name[sizeof state.last_name - 1] = '\0';
  state.initial[sizeof state.initial - 1] = '\0';
  state.first_name[sizeof state.first_name - 1] = '\0';
  state.state_code[sizeof state.state_code - 1] = '\0';
  state.city_key[sizeof state.city_key - 1] = '\0';
}

}  // namespace keldrun
