// SPDX-License-Identifier: MIT
// SessionState: the user's place in the menu tree, carried from one run to the next in the
// 98-byte state file. The record and its byte codec live with the file's layout, in
// format/state_codec.h; the session names them here for the code that runs the menu.
#pragma once

#include "format/state_codec.h"

namespace keldrun {

using format::decode_session_state;
using format::encode_session_state;
using format::SessionState;

constexpr int kStateFileSize = static_cast<int>(format::kStateFileSize);

}  // namespace keldrun
