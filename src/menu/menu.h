// SPDX-License-Identifier: MIT
// The menu state machine: twelve states, their one-letter commands, help texts and
// transitions. Each step comes to a MenuStep (enter a state, or leave the menu), which
// dispatch_input carries out in one place; that ends the process.
#pragma once

#include <cstdint>

#include "session/messages.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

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

constexpr int kMenuStateCount = 12;

// The prompt each state prints when it is entered, by state value.
constexpr Message kStatePrompts[kMenuStateCount] = {
    kMessageMainPrompt,         kMessageCallsignPrompt,  kMessageLastNamePrompt,
    kMessageLastNameMorePrompt, kMessageFirstNamePrompt, kMessageFirstNameMorePrompt,
    kMessageInitialPrompt,      kMessageStatePrompt,     kMessageCityPrompt,
    kMessageCityMorePrompt,     kMessageZipPrompt,       kMessageZipMorePrompt,
};

// What one menu step comes to.
struct MenuStep {
  enum Kind : uint8_t {
    kEnterState,   // write the state file with `value` as menu_state, print its prompt, status 1
    kLeaveMenu,    // print the farewell and end with status `value` (0 or 2), no write
    kEndSilently,  // end with status `value` and no output, no write (a state the door lacks)
  } kind;
  int16_t value;
};

constexpr MenuStep enter_step(int16_t next) {
  return {MenuStep::kEnterState, next};
}
constexpr MenuStep leave_step(int16_t status) {
  return {MenuStep::kLeaveMenu, status};
}
constexpr MenuStep silent_end_step() {
  return {MenuStep::kEndSilently, 2};
}

// Upper-cases `line` in place and runs the handler of state.menu_state: what the step
// printed is out, and the result says how the step ends. Returns for every line; only a
// fatal failure report ends the process inside it.
MenuStep run_menu_step(DoorRun& run, SessionState& state, char* line);

// Runs the step of `line` and carries out its result.
[[noreturn]] void dispatch_input(DoorRun& run, SessionState& state, char* line);

// Carries out a step's result: enter_state, leave_menu, or the silent end.
[[noreturn]] void finish_step(DoorRun& run, SessionState& state, MenuStep step);

// Stores `next` as the menu state, writes the state file, prints the state's prompt and
// ends with status 1. A failed write ends the run with its report before any prompt.
[[noreturn]] void enter_state(DoorRun& run, SessionState& state, int16_t next);

// Prints the farewell (message 16) and ends with `status` (0 or 2); the state file is not
// written.
[[noreturn]] void leave_menu(DoorRun& run, int status);

// The banner line of the usage text and the main-menu help.
void print_banner_line();

}  // namespace keldrun
