// SPDX-License-Identifier: MIT
// The ways a menu step ends: entering a state (store, prompt, status 1), leaving the menu
// (farewell, status 0 or 2), or ending silently. Also the banner line of the main-menu help.
#include <cstdio>

#include "menu/menu.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "session/state_file.h"

namespace keldrun {
namespace {

constexpr const char* kMakersNotice = "(c) 2026 the KELDRUN authors";

}  // namespace

void print_banner_line() {
  std::printf("KELDRUN.EXE Version %s %s \n", version_text, kMakersNotice);
}

void enter_state(DoorRun& run, SessionState& state, int16_t next) {
  state.menu_state = next;
  write_state(run, state, kStatePrompts[next]);
  run.end(1);
}

void leave_menu(DoorRun& run, int status) {
  run.catalogue.print_message(kMessageFarewell);
  run.end(status);
}

// Each of the three ends the process.
void finish_step(DoorRun& run, SessionState& state, MenuStep step) {
  switch (step.kind) {
    case MenuStep::kEnterState:
      enter_state(run, state, step.value);
    case MenuStep::kLeaveMenu:
      leave_menu(run, step.value);
    case MenuStep::kEndSilently:
      run.end(step.value);
  }
  run.end(step.value);
}

}  // namespace keldrun
