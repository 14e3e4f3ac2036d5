// SPDX-License-Identifier: MIT
// The state and city search: the stored state code, the city key formed from it and the
// typed city, the search in the city database and the pages of city list lines.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// The first two characters of the line (fewer when it is shorter) into state_code.
void store_state_code(SessionState& state, const char* line);

// city_key = state_code followed directly by the line, cut after 40 characters.
void form_city_key(SessionState& state, const char* line);

// Searches state.city_key, sets list_pos and prints the first page: 1 when the page was
// filled, 0 when nothing was found or the list ended on it.
int16_t city_search(DoorRun& run, SessionState& state);

// Prints the page of city list lines from list_pos: 1 when the page was filled (list_pos at
// the next line); 0, with list_pos 0, when the list ended.
int16_t city_list_page(DoorRun& run, SessionState& state);

}  // namespace keldrun
