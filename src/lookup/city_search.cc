// SPDX-License-Identifier: MIT
// State and city search and its pages of city list lines.
#include "lookup/city_search.h"

#include <cstring>

#include "display/record_display.h"
#include "engine/database.h"
#include "engine/search_window.h"
#include "lookup/record_list_page.h"
#include "lookup/search_reports.h"
#include "session/bounded_text.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

// The page printer's test of whether a line still belongs to the searched city. It reads the key
// from the state, so city_key must stay as searched until the last page is printed.
bool has_listed_city(const SessionState& state, const char* line) {
  return city_compare(state.city_key, line) == 0;
}

}  // namespace

void store_state_code(SessionState& state, const char* line) {
  copy_cut(state.state_code, sizeof state.state_code, line);
  state.state_code[2] = '\0';
}

void form_city_key(SessionState& state, const char* line) {
  constexpr size_t kKeyMax = sizeof state.city_key - 1;  // 40 characters
  // No separator goes between the two parts: "TX" and "AUSTIN" give "TXAUSTIN". Both loops share
  // n, so a two-character code leaves room for 38 characters of the city.
  size_t n = 0;
  for (const char* p = state.state_code; *p != '\0' && n < kKeyMax; ++p) state.city_key[n++] = *p;
  for (const char* p = line; *p != '\0' && n < kKeyMax; ++p) state.city_key[n++] = *p;
  state.city_key[n] = '\0';
  state.city_key[kKeyMax] = '\0';
}

int16_t city_search(DoorRun& run, SessionState& state) {
  const SearchOutcome outcome = search_database(run, city_search_key(state.city_key));
  if (is_search_failure(outcome)) report_search_failure(run, outcome);
  if (outcome.status != SearchStatus::kFound) {
    print_not_found_message(run, format::Database::kCity);
    return 0;
  }
  // The page starts from list_pos, so this must come before it; a search that finds nothing leaves
  // the old position in place.
  state.list_pos = outcome.offset;
  return city_list_page(run, state) != 0 ? 1 : 0;
}

int16_t city_list_page(DoorRun& run, SessionState& state) {
  return print_record_list_page(run, state, format::Database::kCity, has_listed_city,
                                print_city_list_line);
}

}  // namespace keldrun
