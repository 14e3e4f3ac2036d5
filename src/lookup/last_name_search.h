// SPDX-License-Identifier: MIT
// The first step of the name search: the first record whose last name begins with the typed
// text, and pages of the distinct last names around it when there is none.
#pragma once

#include <cstdint>

#include "lookup/skip_steps.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// The start of the first line whose last name begins with state.last_name, or 0 when there
// is none (message 32 when a later last name follows). Sets state.list_pos.
int32_t last_name_search(DoorRun& run, SessionState& state);

// Prints one page of distinct last names from state.list_pos. 1 when the page was filled and
// a further last name follows (list_pos is the start of its first line); 0 at the end.
int last_name_list_page(DoorRun& run, SessionState& state);

// `start` is the start of a line of the open name database `names`: the start of the first
// following line with another short last name, or 0 when the file ends first.
int32_t next_last_name(DoorRun& run, platform::File& names, int32_t start);

// One trial jump of `jump` bytes over `names` from the line at `at`: 1, with `at` moved to the
// start of the line landed on, when that line has the same last name as the line the jump
// started from; 0, `at` as it was, otherwise. `here_start` is the line at `at` (see JumpStart).
int skip_same_last_name(platform::File& names, int32_t& at, int32_t jump, JumpStart& here_start);

}  // namespace keldrun
