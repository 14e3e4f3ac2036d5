// SPDX-License-Identifier: MIT
// The user's state file: its path from the state directory and the session name, and the
// three operations on it. Each returns only on success; a failure prints the open failure
// report for the state path and ends the run with status 0.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// Sets the run's state_path to state_dir followed by the session name with every "-"
// replaced by ".". A name that is unsafe as a file name (empty, holding "/", "\", ":" or a
// control byte, or naming "." or "..") or a path that does not fit its room leaves the
// state path unusable: every later operation on it reports the open failure.
void make_state_path(DoorRun& run, const char* session_name);

// Writes the fresh state, then prints the version line, message 2 and `prompt`.
void create_fresh_state(DoorRun& run, int16_t prompt);

// Reads the 98 bytes of the state file. A file shorter than that is damaged: the run ends
// with status 2, without output.
void read_state(DoorRun& run, SessionState& state);

// Replaces the state file with the record, atomically, then prints the answer that goes with
// it, message `prompt`, and delivers it (standard output flushed) while the state directory's
// replacement can still be undone: a run whose answer cannot be written puts the stored
// state back as it was and ends with the failure status. A state that cannot be written is
// reported instead of the answer.
void write_state(DoorRun& run, const SessionState& state, int16_t prompt);

}  // namespace keldrun
