// The look-ups' menu entries: where the menu hands search text and page requests. Each
// entry runs its look-up on the upper-cased line and ends by entering the next state.
#pragma once

#include "session/session_state.h"

namespace keldrun {

// MENU_CALLSIGN, a line of four or more characters.
[[noreturn]] void callsign_text_entry(SessionState& state, const char* line);

// MENU_LAST_NAME and MENU_LAST_NAME_MORE: last-name text; MENU_LAST_NAME_MORE: next page.
[[noreturn]] void last_name_text_entry(SessionState& state, const char* line);
[[noreturn]] void last_name_page_entry(SessionState& state);

// MENU_FIRST_NAME and MENU_FIRST_NAME_MORE: first-name text; MENU_FIRST_NAME_MORE: next page.
[[noreturn]] void first_name_text_entry(SessionState& state, const char* line);
[[noreturn]] void first_name_page_entry(SessionState& state);

// MENU_INITIAL: every line is the initial.
[[noreturn]] void initial_entry(SessionState& state, const char* line);

// MENU_STATE: state-code text; MENU_CITY: city text; MENU_CITY_MORE: next page.
[[noreturn]] void state_code_entry(SessionState& state, const char* line);
[[noreturn]] void city_text_entry(SessionState& state, const char* line);
[[noreturn]] void city_page_entry(SessionState& state);

// MENU_ZIP: when the line has the ZIP-code or postal-code form, searches it and never
// returns; otherwise returns false and the menu treats the line as a command.
bool zip_text_entry(SessionState& state, const char* line);
// MENU_ZIP_MORE: next page.
[[noreturn]] void zip_page_entry(SessionState& state);

}  // namespace keldrun
