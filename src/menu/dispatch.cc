// dispatch_input: telling a command from search text in each state, and the command table.
#include <cstdio>
#include <cstring>

#include "engine/database_generation.h"
#include "lookup/menu_entries.h"
#include "menu/menu.h"
#include "platform/process.h"
#include "session/catalogue.h"

namespace keldrun {
namespace {

// "The directory has been updated since this list was shown..."
constexpr int16_t kDirectoryUpdatedMessage = 39;

enum class Act : uint8_t {
  kHelp,
  kLeave0,
  kLeave2,
  kTo,
  kToClearLast,
  kToClearFirst,
  kMsg28,
  kMsg34,
  kPage,
  kText
};

struct Cell {
  Act act;
  int16_t value = 0;  // help message or next state
};

// Columns of the command table.
enum Column { kHelpColumn, kB, kM, kF, kC, kN, kS, kZ, kA, kEmpty, kOther, kColumns };

constexpr Cell help(int16_t message) {
  return {Act::kHelp, message};
}
constexpr Cell to(int16_t next) {
  return {Act::kTo, next};
}
constexpr Cell to_a(int16_t next) {
  return {Act::kToClearLast, next};
}
constexpr Cell to_b(int16_t next) {
  return {Act::kToClearFirst, next};
}
constexpr Cell L0{Act::kLeave0};
constexpr Cell L2{Act::kLeave2};
constexpr Cell m28{Act::kMsg28};
constexpr Cell m34{Act::kMsg34};
constexpr Cell page{Act::kPage};
constexpr Cell text{Act::kText};

// One row per state; MENU_INITIAL takes every line as text and has no row of its own use.
constexpr Cell kCommandTable[12][kColumns] = {
    /* MAIN */ {help(4), L2, L0, L0, to(1), to(2), to(7), to(10), m28, m28, m28},
    /* CALLSIGN */ {help(6), L2, L0, to(0), m28, to(2), to(7), to(10), m28, m28, m28},
    /* LAST_NAME */ {help(8), L2, L0, to(0), to(1), m28, to(7), to(10), m28, text, m28},
    /* LAST_NAME_MORE */ {help(10), L2, L0, to(2), to(1), to(2), to(7), to(10), page, page, m28},
    /* FIRST_NAME */
    {help(12), L2, L0, to_a(2), to_a(1), to_a(2), to_a(7), to(10), m28, text, m28},
    /* FIRST_NAME_MORE */
    {help(12), L2, L0, to_b(4), to_a(1), to_a(2), to_a(7), to(10), page, page, m28},
    /* INITIAL */ {text, text, text, text, text, text, text, text, text, text, text},
    /* STATE */ {help(22), L2, L0, to(0), to(1), to(2), m28, to(10), m28, text, m28},
    /* CITY */ {help(24), L2, L0, to(7), to(1), to(2), to(7), to(10), m28, text, m28},
    /* CITY_MORE */ {help(26), L2, L0, to(8), to(1), to(2), to(7), to(10), page, page, m28},
    /* ZIP */ {help(18), L2, L0, to(0), to(1), to(2), to(7), m28, m28, m34, m28},
    /* ZIP_MORE */ {help(20), L2, L0, to(10), to(1), to(2), to(7), to(10), page, page, m28},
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

[[noreturn]] void search_text(SessionState& state, const char* line) {
  switch (state.menu_state) {
    case MENU_CALLSIGN:
      callsign_text_entry(state, line);
    case MENU_LAST_NAME:
    case MENU_LAST_NAME_MORE:
      last_name_text_entry(state, line);
    case MENU_FIRST_NAME:
    case MENU_FIRST_NAME_MORE:
      first_name_text_entry(state, line);
    case MENU_INITIAL:
      initial_entry(state, line);
    case MENU_STATE:
      state_code_entry(state, line);
    case MENU_CITY:
      city_text_entry(state, line);
    default:
      break;  // no other state takes text
  }
  platform::end_process(2);
}

// The search prompt a list goes back to when its generation is no longer kept.
int16_t search_state_of_list(int16_t menu_state) {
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

[[noreturn]] void next_page(SessionState& state) {
  // A page is read from the generation its list came from; when two builds have switched
  // since, that one is gone, and the user is told so and asked for the search again rather
  // than shown a page of positions that mean nothing in the new directory.
  if (hold_generation_for_page(state.reserved) == PageGeneration::kGone) {
    print_message(kDirectoryUpdatedMessage);
    enter_state(state, search_state_of_list(state.menu_state));
  }
  switch (state.menu_state) {
    case MENU_LAST_NAME_MORE:
      last_name_page_entry(state);
    case MENU_FIRST_NAME_MORE:
      first_name_page_entry(state);
    case MENU_CITY_MORE:
      city_page_entry(state);
    case MENU_ZIP_MORE:
      zip_page_entry(state);
    default:
      break;  // only the list states have pages
  }
  platform::end_process(2);
}

[[noreturn]] void run_command(SessionState& state, const char* line) {
  const Cell& cell = kCommandTable[state.menu_state][column_of(line)];
  switch (cell.act) {
    case Act::kHelp:
      if (state.menu_state == MENU_MAIN) print_banner_line();
      print_message(cell.value);
      enter_state(state, state.menu_state);
    case Act::kLeave0:
      leave_menu(0);
    case Act::kLeave2:
      leave_menu(2);
    case Act::kToClearLast:
      state.last_name[0] = '\0';
      enter_state(state, cell.value);
    case Act::kToClearFirst:
      state.first_name[0] = '\0';
      enter_state(state, cell.value);
    case Act::kTo:
      enter_state(state, cell.value);
    case Act::kMsg28:
      print_message(28);
      enter_state(state, state.menu_state);
    case Act::kMsg34:
      print_message(34);
      enter_state(state, MENU_ZIP);
    case Act::kPage:
      next_page(state);
    case Act::kText:
      search_text(state, line);
  }
  platform::end_process(2);
}

}  // namespace

void dispatch_input(SessionState& state, char* line) {
  for (char* p = line; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  if (state.menu_state < MENU_MAIN || state.menu_state > MENU_ZIP_MORE) platform::end_process(2);
  size_t len = std::strlen(line);
  if (state.menu_state == MENU_ZIP && zip_text_entry(state, line)) platform::end_process(2);
  if (state.menu_state == MENU_ZIP && len != 1) {
    print_message(34);
    enter_state(state, MENU_ZIP);
  }
  if (!is_command(state.menu_state, len)) search_text(state, line);
  run_command(state, line);
}

}  // namespace keldrun
