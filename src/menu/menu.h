// The menu state machine: twelve states, their one-letter commands, help texts and
// transitions. Every path ends the process, either by entering a state or leaving the menu.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

enum MenuState : int16_t {
  MENU_MAIN = 0,
  MENU_CALLSIGN = 1,
  MENU_LAST_NAME = 2,
  MENU_LAST_NAME_MORE = 3,
  MENU_FIRST_NAME = 4,
  MENU_FIRST_NAME_MORE = 5,
  MENU_INITIAL = 6,
  MENU_STATE = 7,
  MENU_CITY = 8,
  MENU_CITY_MORE = 9,
  MENU_ZIP = 10,
  MENU_ZIP_MORE = 11,
};

// Upper-cases `line` in place and runs the handler of state.menu_state. Never returns.
[[noreturn]] void dispatch_input(SessionState& state, char* line);

// Stores `next` as the menu state, writes the state file, prints the state's prompt and
// ends with status 1. A failed write ends the run with its report before any prompt.
[[noreturn]] void enter_state(SessionState& state, int16_t next);

// Prints the farewell (message 16) and ends with `status` (0 or 2); the state file is not
// written.
[[noreturn]] void leave_menu(int status);

// The banner line of the usage text and the main-menu help.
void print_banner_line();

}  // namespace keldrun
