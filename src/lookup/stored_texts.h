// SPDX-License-Identifier: MIT
// The text fields of a SessionState as the look-ups read them back from the state file.
#pragma once

#include "session/session_state.h"

namespace keldrun {

// Makes the last byte of every text field of the state a NUL, so that a damaged state file
// cannot lead a look-up to read past a field. A state the door wrote already has them: every
// field is written with a NUL at or before its last position.
void terminate_stored_texts(SessionState& state);

}  // namespace keldrun
