// SPDX-License-Identifier: MIT
// The look-ups' menu entries: where the menu hands search text and page requests. Each
// entry runs its look-up on the upper-cased line and returns the menu step that follows
// (the state to enter), which the menu carries out.
#pragma once

#include <optional>

#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// MENU_CALLSIGN, a line of four or more characters.
MenuStep callsign_text_entry(DoorRun& run, SessionState& state, const char* line);

// MENU_LAST_NAME and MENU_LAST_NAME_MORE: last-name text; MENU_LAST_NAME_MORE: next page.
MenuStep last_name_text_entry(DoorRun& run, SessionState& state, const char* line);
MenuStep last_name_page_entry(DoorRun& run, SessionState& state);

// MENU_FIRST_NAME and MENU_FIRST_NAME_MORE: first-name text; MENU_FIRST_NAME_MORE: next page.
MenuStep first_name_text_entry(DoorRun& run, SessionState& state, const char* line);
MenuStep first_name_page_entry(DoorRun& run, SessionState& state);

// MENU_INITIAL: every line is the initial.
MenuStep initial_entry(DoorRun& run, SessionState& state, const char* line);

// MENU_STATE: state-code text; MENU_CITY: city text; MENU_CITY_MORE: next page.
MenuStep state_code_entry(DoorRun& run, SessionState& state, const char* line);
MenuStep city_text_entry(DoorRun& run, SessionState& state, const char* line);
MenuStep city_page_entry(DoorRun& run, SessionState& state);

// MENU_ZIP: when the line has the ZIP-code or postal-code form, searches it and returns the
// step that follows; no step (nothing done) when the line has neither form, and the menu
// then treats it as a command.
std::optional<MenuStep> zip_text_entry(DoorRun& run, SessionState& state, const char* line);
// MENU_ZIP_MORE: next page.
MenuStep zip_page_entry(DoorRun& run, SessionState& state);

}  // namespace keldrun
