// SPDX-License-Identifier: MIT
// The state file's 98 bytes as the tests write and read them: laid out here by hand, field by
// field at the offsets the file's layout gives, numbers little-endian, so that a test that
// plants a state or looks at the one the door stored shares no code with the door's own
// state codec.
#pragma once

#include <string>

#include "session/session_state.h"

namespace keldrun::testing {

// `state` as the bytes of a state file.
std::string state_file_bytes(const SessionState& state);

// The state in `bytes`, zero-filled where they are short (a missing file reads as all zeros).
SessionState state_from_file_bytes(const std::string& bytes);

}  // namespace keldrun::testing
