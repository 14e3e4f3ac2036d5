// SPDX-License-Identifier: MIT
// The ZIP and postal-code search: the two forms a typed line may have, the search for the
// key in the ZIP database and the pages of ZIP list lines.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// Characters of the ZIP field in which a listed line must agree with the key.
constexpr int ZIP_LIST_COMPARE = 5;

// The ZIP-code form: exactly five characters whose decimal value is 0 to 100000. Fills
// zip_key (six characters and a NUL of room) with the five characters.
bool zip_code_key(const char* line, char zip_key[7]);

// The postal-code form: exactly seven characters with a blank at position 3. Fills zip_key
// with the six characters around the blank.
bool postal_code_key(const char* line, char zip_key[7]);

// Searches state.zip_key, sets list_pos and prints the first page: 1 when the page was
// filled, 0 when nothing was found or the list ended on it.
int16_t zip_search(DoorRun& run, SessionState& state);

// Prints the page of ZIP list lines from list_pos: 1 when the page was filled (list_pos at
// the next line); 0, with list_pos 0, when the list ended.
int16_t zip_list_page(DoorRun& run, SessionState& state);

}  // namespace keldrun
