// SPDX-License-Identifier: MIT
// The look-ups' menu entries: each takes the upper-cased line or page request from the menu,
// fills the SessionState fields it owns, runs its look-up and returns the state to enter.
#include "lookup/menu_entries.h"

#include "lookup/callsign_lookup.h"
#include "lookup/city_search.h"
#include "lookup/first_name_search.h"
#include "lookup/last_name_search.h"
#include "lookup/stored_texts.h"
#include "lookup/zip_search.h"
#include "session/bounded_text.h"
#include "session/door_run.h"

namespace keldrun {

// Text that is no call sign prints nothing; the menu stays in this state either way.
MenuStep callsign_text_entry(DoorRun& run, SessionState&, const char* line) {
  lookup_callsign(run, line);
  return enter_step(MENU_CALLSIGN);
}

MenuStep last_name_text_entry(DoorRun& run, SessionState& state, const char* line) {
  terminate_stored_texts(state);
  copy_cut(state.last_name, sizeof state.last_name, line);
  state.last_name[20] = '\0';
  state.first_name[0] = '\0';
  state.initial[0] = '\0';
  // 0 can stand for no match because the file's first line is not a record. A match is where
  // first_name_search starts reading.
  state.match_pos = last_name_search(run, state);
  if (state.match_pos != 0) return enter_step(MENU_FIRST_NAME);
  // last_name_search sets list_pos even without a match, so this page begins near the place where
  // the typed name would sort.
  const int more = last_name_list_page(run, state);
  state.last_name[0] = '\0';
  return enter_step(more == 1 ? MENU_LAST_NAME_MORE : MENU_LAST_NAME);
}

MenuStep last_name_page_entry(DoorRun& run, SessionState& state) {
  terminate_stored_texts(state);
  const int more = last_name_list_page(run, state);
  state.last_name[0] = '\0';
  return enter_step(more == 1 ? MENU_LAST_NAME_MORE : MENU_LAST_NAME);
}

MenuStep first_name_text_entry(DoorRun& run, SessionState& state, const char* line) {
  terminate_stored_texts(state);
  copy_cut(state.first_name, sizeof state.first_name, line);
  state.first_name[11] = '\0';
  if (first_name_search(run, state) == 1) return enter_step(MENU_INITIAL);
  // The last name stays in the state, since the page lists only first names under it. The page
  // starts at list_pos: the first matching line after a fresh last-name search, or the next
  // unlisted first name once a page was filled.
  const int more = first_name_list_page(run, state);
  state.first_name[0] = '\0';
  return enter_step(more == 1 ? MENU_FIRST_NAME_MORE : MENU_FIRST_NAME);
}

MenuStep first_name_page_entry(DoorRun& run, SessionState& state) {
  terminate_stored_texts(state);
  const int more = first_name_list_page(run, state);
  return enter_step(more == 1 ? MENU_FIRST_NAME_MORE : MENU_FIRST_NAME);
}

MenuStep initial_entry(DoorRun& run, SessionState& state, const char* line) {
  terminate_stored_texts(state);
  state.initial[0] = line[0];
  state.initial[1] = '\0';
  initial_search(run, state);
  // Cleared only after initial_search, which builds its key from the state. Whether or not a
  // record was shown, the next text typed is a new last name.
  state.first_name[0] = '\0';
  state.initial[0] = '\0';
  state.last_name[0] = '\0';
  return enter_step(MENU_LAST_NAME);
}

MenuStep state_code_entry(DoorRun&, SessionState& state, const char* line) {
  store_state_code(state, line);
  return enter_step(MENU_CITY);
}

MenuStep city_text_entry(DoorRun& run, SessionState& state, const char* line) {
  terminate_stored_texts(state);
  form_city_key(state, line);
  // Only a filled page leads on to further pages of this city key; otherwise the user starts again
  // from the state code.
  return enter_step(city_search(run, state) == 1 ? MENU_CITY_MORE : MENU_STATE);
}

MenuStep city_page_entry(DoorRun& run, SessionState& state) {
  terminate_stored_texts(state);
  return enter_step(city_list_page(run, state) == 1 ? MENU_CITY_MORE : MENU_STATE);
}

std::optional<MenuStep> zip_text_entry(DoorRun& run, SessionState& state, const char* line) {
  // The postal form is tried only when the ZIP form is refused, so one of them has accepted the
  // line before zip_search runs.
  if (!zip_code_key(line, state.zip_key) && !postal_code_key(line, state.zip_key)) {
    return std::nullopt;
  }
  return enter_step(zip_search(run, state) == 1 ? MENU_ZIP_MORE : MENU_ZIP);
}

MenuStep zip_page_entry(DoorRun& run, SessionState& state) {
  terminate_stored_texts(state);
  return enter_step(zip_list_page(run, state) == 1 ? MENU_ZIP_MORE : MENU_ZIP);
}

}  // namespace keldrun
