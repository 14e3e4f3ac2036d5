// SPDX-License-Identifier: MIT
// The call-sign look-up: typed text normalised into the six-character CallsignKey, the
// call-sign database searched for it, and the record shown in full or its cross-reference
// followed.
#pragma once

#include "format/record_layout.h"

namespace keldrun {

// A CallsignKey's room: the six characters of the stored layout and a NUL.
constexpr size_t kCallsignKeyRoom = format::kCallSignLength + 1;

struct DoorRun;

// Cross-references a single look-up follows before it stops; a chain that loops back on
// itself would otherwise never end.
constexpr int CROSS_REFERENCE_LIMIT = 10;

// Fills `key` (six characters and a NUL) when `text` begins with a call sign of one of the
// accepted shapes; false otherwise, and the key's content is then of no use.
bool normalise_callsign(const char* text, char key[kCallsignKeyRoom]);

// True, with `target` filled (at most six characters and a NUL), when the call-sign database
// line is a cross-reference (":" at position 7, the referenced call sign from position 9).
bool cross_reference_target(const char* line, char target[kCallsignKeyRoom]);

// Normalises `text` and, when it is a call sign, searches the call-sign database for it and
// shows the outcome: the record in full, or message 30 (kMessageCallsignAbsent). A
// cross-reference is followed, after message 31, by the same look-up of the call sign it
// names, at most CROSS_REFERENCE_LIMIT times. A failed search ends the run with its report.
void lookup_callsign(DoorRun& run, const char* text);

}  // namespace keldrun
