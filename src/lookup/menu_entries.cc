// Stand-in menu entries of the look-ups: each enters the state that an empty or not-found
// result leads to, so that every state answers every line.
#include "lookup/menu_entries.h"

#include <cstring>

#include "menu/menu.h"

namespace keldrun {

void callsign_text_entry(SessionState& state, const char*) { enter_state(state, MENU_CALLSIGN); }

void last_name_text_entry(SessionState& state, const char*) {
  state.first_name[0] = '\0';
  state.initial[0] = '\0';
  state.last_name[0] = '\0';
  enter_state(state, MENU_LAST_NAME);
}

void last_name_page_entry(SessionState& state) {
  state.last_name[0] = '\0';
  enter_state(state, MENU_LAST_NAME);
}

void first_name_text_entry(SessionState& state, const char*) {
  state.first_name[0] = '\0';
  enter_state(state, MENU_FIRST_NAME);
}

void first_name_page_entry(SessionState& state) { enter_state(state, MENU_FIRST_NAME); }

void initial_entry(SessionState& state, const char*) {
  state.first_name[0] = '\0';
  state.initial[0] = '\0';
  state.last_name[0] = '\0';
  enter_state(state, MENU_LAST_NAME);
}

void state_code_entry(SessionState& state, const char* line) {
  std::strncpy(state.state_code, line, 2);
  state.state_code[2] = '\0';
  enter_state(state, MENU_CITY);
}

void city_text_entry(SessionState& state, const char*) { enter_state(state, MENU_STATE); }

void city_page_entry(SessionState& state) { enter_state(state, MENU_STATE); }

bool zip_text_entry(SessionState&, const char*) { return false; }

void zip_page_entry(SessionState& state) {
  state.list_pos = 0;
  enter_state(state, MENU_ZIP);
}

}  // namespace keldrun
