// SPDX-License-Identifier: MIT
// One menu step: telling a command from search text in each state, the command table, and
// the hand-over of search text and page requests to the look-ups' menu entries. Every path
// returns the MenuStep that ends it; dispatch_input carries it out.
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/database_generation.h"
#include "lookup/menu_entries.h"
#include "menu/menu.h"
#include "session/catalogue.h"
#include "session/door_run.h"

namespace keldrun {
namespace {

enum class Action : uint8_t {
  kShowHelp,               // print the help message (MENU_MAIN: the banner line first), stay
  kLeave,                  // leave the menu with the cell's status
  kEnter,                  // enter the cell's state
  kEnterWithoutLastName,   // empty last_name, then enter the cell's state
  kEnterWithoutFirstName,  // empty first_name, then enter the cell's state
  kRefuseCommand,          // message 28: the state does not offer the command; stay
  kRefuseZipText,          // message 34: neither a code nor a command; enter MENU_ZIP
  kNextPage,               // the look-up's next list page
  kSearchText,             // the line is search text for the state's look-up
};

struct Cell {
  Action action;
  int16_t value = 0;  // help message, next state or exit status
};

// Columns of the command table.
enum Column { kHelpColumn, kB, kM, kF, kC, kN, kS, kZ, kA, kEmpty, kOther, kColumns };

constexpr Cell help(Message message) {
  return {Action::kShowHelp, message};
}
constexpr Cell leave(int16_t status) {
  return {Action::kLeave, status};
}
constexpr Cell enter(MenuState next) {
  return {Action::kEnter, next};
}
constexpr Cell enter_without_last_name(MenuState next) {
  return {Action::kEnterWithoutLastName, next};
}
constexpr Cell enter_without_first_name(MenuState next) {
  return {Action::kEnterWithoutFirstName, next};
}
constexpr Cell kNotOffered{Action::kRefuseCommand};
constexpr Cell kNotAZipCode{Action::kRefuseZipText};
constexpr Cell kPage{Action::kNextPage};
constexpr Cell kText{Action::kSearchText};
constexpr Cell kGoodbye = leave(2);         // "B"
constexpr Cell kBackToTheBoard = leave(0);  // "M", and "F" in the main menu

// Shorter names for the table's rows only.
constexpr Cell kToMain = enter(MENU_MAIN);
constexpr Cell kToCallsign = enter(MENU_CALLSIGN);
constexpr Cell kToLastName = enter(MENU_LAST_NAME);
constexpr Cell kToState = enter(MENU_STATE);
constexpr Cell kToCity = enter(MENU_CITY);
constexpr Cell kToZip = enter(MENU_ZIP);

// One row per state; MENU_INITIAL takes every line as text.
constexpr Cell kCommandTable[kMenuStateCount][kColumns] = {
    /* MAIN */
    {help(kMessageMainHelp), kGoodbye, kBackToTheBoard, kBackToTheBoard, kToCallsign, kToLastName,
     kToState, kToZip, kNotOffered, kNotOffered, kNotOffered},
    /* CALLSIGN */
    {help(kMessageCallsignHelp), kGoodbye, kBackToTheBoard, kToMain, kNotOffered, kToLastName,
     kToState, kToZip, kNotOffered, kNotOffered, kNotOffered},
    /* LAST_NAME */
    {help(kMessageLastNameHelp), kGoodbye, kBackToTheBoard, kToMain, kToCallsign, kNotOffered,
     kToState, kToZip, kNotOffered, kText, kNotOffered},
    /* LAST_NAME_MORE */
    {help(kMessageLastNameMoreHelp), kGoodbye, kBackToTheBoard, kToLastName, kToCallsign,
     kToLastName, kToState, kToZip, kPage, kPage, kNotOffered},
    /* FIRST_NAME */
    {help(kMessageFirstNameHelp), kGoodbye, kBackToTheBoard,
     enter_without_last_name(MENU_LAST_NAME), enter_without_last_name(MENU_CALLSIGN),
     enter_without_last_name(MENU_LAST_NAME), enter_without_last_name(MENU_STATE), kToZip,
     kNotOffered, kText, kNotOffered},
    /* FIRST_NAME_MORE */
    {help(kMessageFirstNameHelp), kGoodbye, kBackToTheBoard,
     enter_without_first_name(MENU_FIRST_NAME), enter_without_last_name(MENU_CALLSIGN),
     enter_without_last_name(MENU_LAST_NAME), enter_without_last_name(MENU_STATE), kToZip, kPage,
     kPage, kNotOffered},
    /* INITIAL */
    {kText, kText, kText, kText, kText, kText, kText, kText, kText, kText, kText},
    /* STATE */
    {help(kMessageStateHelp), kGoodbye, kBackToTheBoard, kToMain, kToCallsign, kToLastName,
     kNotOffered, kToZip, kNotOffered, kText, kNotOffered},
    /* CITY */
    {help(kMessageCityHelp), kGoodbye, kBackToTheBoard, kToState, kToCallsign, kToLastName,
     kToState, kToZip, kNotOffered, kText, kNotOffered},
    /* CITY_MORE */
    {help(kMessageCityMoreHelp), kGoodbye, kBackToTheBoard, kToCity, kToCallsign, kToLastName,
     kToState, kToZip, kPage, kPage, kNotOffered},
    /* ZIP */
    {help(kMessageZipHelp), kGoodbye, kBackToTheBoard, kToMain, kToCallsign, kToLastName, kToState,
     kNotOffered, kNotOffered, kNotAZipCode, kNotOffered},
    /* ZIP_MORE */
    {help(kMessageZipMoreHelp), kGoodbye, kBackToTheBoard, kToZip, kToCallsign, kToLastName,
     kToState, kToZip, kPage, kPage, kNotOffered},
};

Column column_of(const char* line) {
  switch (line[0]) {
    case '\0':
      return kEmpty;
    case '?':
    case 'H':
      return kHelpColumn;
    case 'B':
      return kB;
    case 'M':
      return kM;
    case 'F':
      return kF;
    case 'C':
      return kC;
    case 'N':
      return kN;
    case 'S':
      return kS;
    case 'Z':
      return kZ;
    case 'A':
      return kA;
    default:
      return kOther;
  }
}

// Whether the state takes the line as a command (true) or as search text.
bool is_command(int16_t menu_state, size_t len) {
  switch (menu_state) {
    case MENU_MAIN:
    case MENU_CITY_MORE:
    case MENU_ZIP_MORE:
      return true;
    case MENU_CALLSIGN:
      return len <= 3;
    case MENU_LAST_NAME_MORE:
    case MENU_FIRST_NAME_MORE:
      return len <= 1;
    case MENU_INITIAL:
      return false;
    default:
      return len == 1;  // MENU_LAST_NAME, MENU_FIRST_NAME, MENU_STATE, MENU_CITY, MENU_ZIP
  }
}

// The first-name and initial steps search on from the place an earlier run's name search
// found (match_pos), so they read the generation that place came from, as a further page
// does; when that one is gone the name search starts again.
std::optional<MenuStep> name_place_gone(DoorRun& run, const SessionState& state) {
  if (hold_generation_for_page(run, state.generation_tag) != PageGeneration::kGone)
    return std::nullopt;
  run.catalogue.print_message(kMessageDirectoryUpdated);
  return enter_step(MENU_LAST_NAME);
}

MenuStep search_text(DoorRun& run, SessionState& state, const char* line) {
  switch (state.menu_state) {
    case MENU_FIRST_NAME:
    case MENU_FIRST_NAME_MORE:
    case MENU_INITIAL:
      if (std::optional<MenuStep> gone = name_place_gone(run, state)) return *gone;
      break;
    default:
      break;
  }
  switch (state.menu_state) {
    case MENU_CALLSIGN:
      return callsign_text_entry(run, state, line);
    case MENU_LAST_NAME:
    case MENU_LAST_NAME_MORE:
      return last_name_text_entry(run, state, line);
    case MENU_FIRST_NAME:
    case MENU_FIRST_NAME_MORE:
      return first_name_text_entry(run, state, line);
    case MENU_INITIAL:
      return initial_entry(run, state, line);
    case MENU_STATE:
      return state_code_entry(run, state, line);
    case MENU_CITY:
      return city_text_entry(run, state, line);
    default:
      return silent_end_step();  // no other state takes text
  }
}

// The search prompt a list goes back to when its generation is no longer kept.
MenuState search_state_of_list(int16_t menu_state) {
  switch (menu_state) {
    case MENU_LAST_NAME_MORE:
      return MENU_LAST_NAME;
    case MENU_FIRST_NAME_MORE:
      return MENU_FIRST_NAME;
    case MENU_CITY_MORE:
      return MENU_CITY;
    default:
      return MENU_ZIP;
  }
}

MenuStep next_page(DoorRun& run, SessionState& state) {
  // A page is read from the generation its list came from; when two builds have switched
  // since, that one is gone, and the user is told so and asked for the search again rather
  // than shown a page of positions that mean nothing in the new directory.
  if (hold_generation_for_page(run, state.generation_tag) == PageGeneration::kGone) {
    run.catalogue.print_message(kMessageDirectoryUpdated);
    return enter_step(search_state_of_list(state.menu_state));
  }
  switch (state.menu_state) {
    case MENU_LAST_NAME_MORE:
      return last_name_page_entry(run, state);
    case MENU_FIRST_NAME_MORE:
      return first_name_page_entry(run, state);
    case MENU_CITY_MORE:
      return city_page_entry(run, state);
    case MENU_ZIP_MORE:
      return zip_page_entry(run, state);
    default:
      return silent_end_step();  // only the list states have pages
  }
}

MenuStep run_command(DoorRun& run, SessionState& state, const char* line) {
  const Cell& cell = kCommandTable[state.menu_state][column_of(line)];
  switch (cell.action) {
    case Action::kShowHelp:
      if (state.menu_state == MENU_MAIN) print_banner_line();
      run.catalogue.print_message(cell.value);
      return enter_step(state.menu_state);
    case Action::kLeave:
      return leave_step(cell.value);
    case Action::kEnterWithoutLastName:
      state.last_name[0] = '\0';
      return enter_step(cell.value);
    case Action::kEnterWithoutFirstName:
      state.first_name[0] = '\0';
      return enter_step(cell.value);
    case Action::kEnter:
      return enter_step(cell.value);
    case Action::kRefuseCommand:
      run.catalogue.print_message(kMessageNotOffered);
      return enter_step(state.menu_state);
    case Action::kRefuseZipText:
      run.catalogue.print_message(kMessageNotAZipCode);
      return enter_step(MENU_ZIP);
    case Action::kNextPage:
      return next_page(run, state);
    case Action::kSearchText:
      return search_text(run, state, line);
  }
  return silent_end_step();
}

}  // namespace

MenuStep run_menu_step(DoorRun& run, SessionState& state, char* line) {
  for (char* p = line; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  if (state.menu_state < MENU_MAIN || state.menu_state > MENU_ZIP_MORE) return silent_end_step();
  const size_t len = std::strlen(line);
  if (state.menu_state == MENU_ZIP) {
    // A ZIP or postal code first; then a one-letter command; anything else is refused.
    if (std::optional<MenuStep> searched = zip_text_entry(run, state, line)) return *searched;
    if (len != 1) {
      run.catalogue.print_message(kMessageNotAZipCode);
      return enter_step(MENU_ZIP);
    }
  }
  if (!is_command(state.menu_state, len)) return search_text(run, state, line);
  return run_command(run, state, line);
}

void dispatch_input(DoorRun& run, SessionState& state, char* line) {
  finish_step(run, state, run_menu_step(run, state, line));
}

}  // namespace keldrun
