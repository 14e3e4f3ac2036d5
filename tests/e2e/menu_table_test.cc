// SPDX-License-Identifier: MIT
// Every cell of the menu's command table, in all twelve states, through the built door:
// output bytes, exit status and the state file afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "door_fixture.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::state_file_bytes;

// Runs the door once for each row of a table and compares its output, exit status and state file
// with a prediction built from that row. Each test stores a known session through DoorFixture,
// runs one command line, then derives the expected session by editing a copy of the stored one.
// The expected text is assembled from numbered messages and ends with the prompt of the resulting
// state when the session is written back. Two further tests cover the text typed at the state
// prompt, which is kept without opening a database, and stored states outside the valid range.
const std::string kBanner = "KELDRUN.EXE Version 0.01 (c) 2026 the KELDRUN authors \n";
// The prompt each state prints when it is entered, as the catalogue's message list gives them.
int prompt_message(int16_t menu_state) {
  switch (menu_state) {
    case MENU_MAIN:
      return 3;
    case MENU_CALLSIGN:
      return 5;
    case MENU_LAST_NAME:
      return 7;
    case MENU_LAST_NAME_MORE:
      return 9;
    case MENU_FIRST_NAME:
      return 11;
    case MENU_FIRST_NAME_MORE:
      return 13;
    case MENU_INITIAL:
      return 15;
    case MENU_STATE:
      return 21;
    case MENU_CITY:
      return 23;
    case MENU_CITY_MORE:
      return 25;
    case MENU_ZIP:
      return 17;
    case MENU_ZIP_MORE:
      return 19;
  }
  ADD_FAILURE() << "no prompt for state " << menu_state;
  return -1;
}

// Fills the text fields and both positions with non-empty values, so that a command that clears or
// changes one it should leave alone shows up in the byte comparison. The copies are unchecked, so
// each literal must fit its field with the terminating null.
SessionState stored_state(int16_t menu_state) {
  SessionState state;
  state.menu_state = menu_state;
  std::strcpy(state.zip_key, "12345");
  state.match_pos = 100;
  state.list_pos = 200;
  std::strcpy(state.last_name, "SMITH");
  std::strcpy(state.initial, "Q");
  std::strcpy(state.first_name, "JOHN");
  std::strcpy(state.state_code, "TX");
  std::strcpy(state.city_key, "TXAUSTIN");
  return state;
}

// Builds a message as these tests expect the door to print it, the bare number in angle brackets:
// msg(28) gives "<28>" and a newline.
std::string msg(int n) {
  return std::string("<").append(std::to_string(n)) + ">\n";
}

// Outcomes a row can ask for. The two clearing kinds also empty one stored name on the way to the
// next state; the leaving kinds and kLookupOpens expect the state file to stay as it was.
enum class Expect {
  kTo,
  kToClearLast,
  kToClearFirst,
  kLeave0,
  kLeave2,
  kHelp,
  kMsg28,
  kMsg34,
  kLookupOpens
};

// One cell of the table. The line is written as typed and split at blanks by the test; value is
// not read for the leaving, kMsg28 and kMsg34 outcomes, whose rows hold 0 there.
struct Case {
  int16_t state;
  const char* line;
  Expect expect;
  int value;  // next state, help message, or the database file the look-up opens
};

std::string database(int n) {
  return "tarvo" + std::to_string(n) + ".dat";
}

class MenuTable : public ::testing::TestWithParam<Case> {};

// Works out the expected result from the row alone, in one switch, then compares all three
// observable effects. Each row gets its own DoorFixture, so rows do not depend on each other's
// order.
TEST_P(MenuTable, CellDoesWhatItSays) {
  const Case& c = GetParam();
  DoorFixture door;
  SessionState before = stored_state(c.state);
  door.set_state(before);
  std::vector<std::string> words;
  // An empty line must give no arguments at all; without this test the loop below would pass one
  // empty word.
  if (c.line[0] != '\0') {
    std::string line = c.line;
    size_t start = 0;
    // The bound includes size() because the last word ends there rather than at a blank. For "ZIP
    // CODE" the words start at 0 and 4, then start becomes 9, past the size of 8, and the loop
    // stops.
    while (start <= line.size()) {
      size_t blank = line.find(' ', start);
      if (blank == std::string::npos) blank = line.size();
      words.push_back(line.substr(start, blank - start));
      start = blank + 1;
    }
  }
  auto result = door.run("QX1ZZ", "1", words);
  // Starting from a copy means that fields the switch does not touch are expected to come back
  // unchanged.
  SessionState after = before;
  std::string out;
  // These defaults describe a run that continues: status 1 and a rewritten state file. Only the
  // leaving and look-up cases override them.
  int status = 1;
  bool written = true;
  switch (c.expect) {
    case Expect::kToClearLast:
      // Only the first character is cleared, so the expected struct still holds "MITH" behind the
      // null when it is turned into file bytes.
      after.last_name[0] = '\0';
      [[fallthrough]];
    case Expect::kTo:
      // The target may be the state the row started in, as for "HELP" at MENU_CALLSIGN; then just
      // the prompt is expected.
      after.menu_state = static_cast<int16_t>(c.value);
      break;
    case Expect::kToClearFirst:
      after.first_name[0] = '\0';
      after.menu_state = static_cast<int16_t>(c.value);
      break;
    case Expect::kLeave0:
    case Expect::kLeave2:
      out = msg(16);
      // Both ways of leaving print message 16, so the exit status is what tells them apart.
      status = c.expect == Expect::kLeave0 ? 0 : 2;
      written = false;
      break;
    case Expect::kHelp:
      // In the main menu the banner comes before the help text; in other states the help message
      // stands alone.
      out = (c.state == MENU_MAIN ? kBanner : "") + msg(c.value);
      break;
    case Expect::kMsg28:
      out = msg(28);
      break;
    case Expect::kMsg34:
      out = msg(34);
      break;
    case Expect::kLookupOpens:
      // No database is built here, so the look-up fails on opening its file. The path in the
      // message shows which look-up was chosen: value 3 expects the path of tarvo3.dat, then <29>
      // and <27>.
      out = door.path("db/") + database(c.value) + " " + msg(29) + msg(27);
      status = 0;
      written = false;
      break;
  }
  // The prompt belongs to the state after the command, and runs that leave the file alone print
  // none. "A" in MENU_MAIN therefore expects <28> then <3>, and "C" there expects only <5>.
  if (written) out += msg(prompt_message(after.menu_state));
  EXPECT_EQ(result.out, out);
  EXPECT_EQ(result.status, status);
  // Comparing the whole file also catches changes to fields the row says nothing about.
  EXPECT_EQ(door.state_bytes(), written ? state_file_bytes(after) : state_file_bytes(before));
}

using E = Expect;
// Rows follow the command table: "?"/"H", B, M, F, C, N, S, Z, A, empty, other.
const Case kCases[] = {
    {MENU_MAIN, "?", E::kHelp, 4},
    {MENU_MAIN, "HELP", E::kHelp, 4},
    {MENU_MAIN, "b", E::kLeave2, 0},
    {MENU_MAIN, "m", E::kLeave0, 0},
    {MENU_MAIN, "F", E::kLeave0, 0},
    {MENU_MAIN, "C", E::kTo, MENU_CALLSIGN},
    {MENU_MAIN, "n", E::kTo, MENU_LAST_NAME},
    {MENU_MAIN, "S", E::kTo, MENU_STATE},
    {MENU_MAIN, "ZIP CODE", E::kTo, MENU_ZIP},
    {MENU_MAIN, "A", E::kMsg28, 0},
    {MENU_MAIN, "", E::kMsg28, 0},
    {MENU_MAIN, "X", E::kMsg28, 0},

    {MENU_CALLSIGN, "HI", E::kHelp, 6},
    {MENU_CALLSIGN, "BXY", E::kLeave2, 0},
    {MENU_CALLSIGN, "M", E::kLeave0, 0},
    {MENU_CALLSIGN, "F", E::kTo, MENU_MAIN},
    {MENU_CALLSIGN, "C", E::kMsg28, 0},
    {MENU_CALLSIGN, "NO", E::kTo, MENU_LAST_NAME},
    {MENU_CALLSIGN, "S", E::kTo, MENU_STATE},
    {MENU_CALLSIGN, "Z", E::kTo, MENU_ZIP},
    {MENU_CALLSIGN, "A", E::kMsg28, 0},
    {MENU_CALLSIGN, "", E::kMsg28, 0},
    {MENU_CALLSIGN, "X", E::kMsg28, 0},
    {MENU_CALLSIGN, "w1aw", E::kLookupOpens, 1},
    // Four characters or more are call-sign text; these are no call signs, so the look-up
    // prints nothing and the prompt follows.
    {MENU_CALLSIGN, "HELP", E::kTo, MENU_CALLSIGN},
    {MENU_CALLSIGN, "BXYZ", E::kTo, MENU_CALLSIGN},

    {MENU_LAST_NAME, "H", E::kHelp, 8},
    {MENU_LAST_NAME, "B", E::kLeave2, 0},
    {MENU_LAST_NAME, "M", E::kLeave0, 0},
    {MENU_LAST_NAME, "F", E::kTo, MENU_MAIN},
    {MENU_LAST_NAME, "C", E::kTo, MENU_CALLSIGN},
    {MENU_LAST_NAME, "N", E::kMsg28, 0},
    {MENU_LAST_NAME, "S", E::kTo, MENU_STATE},
    {MENU_LAST_NAME, "Z", E::kTo, MENU_ZIP},
    {MENU_LAST_NAME, "A", E::kMsg28, 0},
    {MENU_LAST_NAME, "", E::kLookupOpens, 2},
    {MENU_LAST_NAME, "X", E::kMsg28, 0},
    {MENU_LAST_NAME, "JONES", E::kLookupOpens, 2},

    {MENU_LAST_NAME_MORE, "?", E::kHelp, 10},
    {MENU_LAST_NAME_MORE, "B", E::kLeave2, 0},
    {MENU_LAST_NAME_MORE, "M", E::kLeave0, 0},
    {MENU_LAST_NAME_MORE, "F", E::kTo, MENU_LAST_NAME},
    {MENU_LAST_NAME_MORE, "C", E::kTo, MENU_CALLSIGN},
    {MENU_LAST_NAME_MORE, "N", E::kTo, MENU_LAST_NAME},
    {MENU_LAST_NAME_MORE, "S", E::kTo, MENU_STATE},
    {MENU_LAST_NAME_MORE, "Z", E::kTo, MENU_ZIP},
    {MENU_LAST_NAME_MORE, "A", E::kLookupOpens, 2},
    {MENU_LAST_NAME_MORE, "", E::kLookupOpens, 2},
    {MENU_LAST_NAME_MORE, "X", E::kMsg28, 0},
    {MENU_LAST_NAME_MORE, "AB", E::kLookupOpens, 2},

    {MENU_FIRST_NAME, "?", E::kHelp, 12},
    {MENU_FIRST_NAME, "B", E::kLeave2, 0},
    {MENU_FIRST_NAME, "M", E::kLeave0, 0},
    {MENU_FIRST_NAME, "F", E::kToClearLast, MENU_LAST_NAME},
    {MENU_FIRST_NAME, "C", E::kToClearLast, MENU_CALLSIGN},
    {MENU_FIRST_NAME, "N", E::kToClearLast, MENU_LAST_NAME},
    {MENU_FIRST_NAME, "S", E::kToClearLast, MENU_STATE},
    {MENU_FIRST_NAME, "Z", E::kTo, MENU_ZIP},
    {MENU_FIRST_NAME, "A", E::kMsg28, 0},
    {MENU_FIRST_NAME, "", E::kLookupOpens, 2},
    {MENU_FIRST_NAME, "X", E::kMsg28, 0},
    {MENU_FIRST_NAME, "JANE", E::kLookupOpens, 2},

    {MENU_FIRST_NAME_MORE, "?", E::kHelp, 12},
    {MENU_FIRST_NAME_MORE, "B", E::kLeave2, 0},
    {MENU_FIRST_NAME_MORE, "M", E::kLeave0, 0},
    {MENU_FIRST_NAME_MORE, "F", E::kToClearFirst, MENU_FIRST_NAME},
    {MENU_FIRST_NAME_MORE, "C", E::kToClearLast, MENU_CALLSIGN},
    {MENU_FIRST_NAME_MORE, "N", E::kToClearLast, MENU_LAST_NAME},
    {MENU_FIRST_NAME_MORE, "S", E::kToClearLast, MENU_STATE},
    {MENU_FIRST_NAME_MORE, "Z", E::kTo, MENU_ZIP},
    {MENU_FIRST_NAME_MORE, "A", E::kLookupOpens, 2},
    {MENU_FIRST_NAME_MORE, "", E::kLookupOpens, 2},
    {MENU_FIRST_NAME_MORE, "X", E::kMsg28, 0},
    {MENU_FIRST_NAME_MORE, "JANE", E::kLookupOpens, 2},

    {MENU_INITIAL, "?", E::kLookupOpens, 2},
    {MENU_INITIAL, "B", E::kLookupOpens, 2},
    {MENU_INITIAL, "M", E::kLookupOpens, 2},
    {MENU_INITIAL, "", E::kLookupOpens, 2},

    {MENU_STATE, "?", E::kHelp, 22},
    {MENU_STATE, "B", E::kLeave2, 0},
    {MENU_STATE, "M", E::kLeave0, 0},
    {MENU_STATE, "F", E::kTo, MENU_MAIN},
    {MENU_STATE, "C", E::kTo, MENU_CALLSIGN},
    {MENU_STATE, "N", E::kTo, MENU_LAST_NAME},
    {MENU_STATE, "S", E::kMsg28, 0},
    {MENU_STATE, "Z", E::kTo, MENU_ZIP},
    {MENU_STATE, "A", E::kMsg28, 0},
    {MENU_STATE, "X", E::kMsg28, 0},

    {MENU_CITY, "?", E::kHelp, 24},
    {MENU_CITY, "B", E::kLeave2, 0},
    {MENU_CITY, "M", E::kLeave0, 0},
    {MENU_CITY, "F", E::kTo, MENU_STATE},
    {MENU_CITY, "C", E::kTo, MENU_CALLSIGN},
    {MENU_CITY, "N", E::kTo, MENU_LAST_NAME},
    {MENU_CITY, "S", E::kTo, MENU_STATE},
    {MENU_CITY, "Z", E::kTo, MENU_ZIP},
    {MENU_CITY, "A", E::kMsg28, 0},
    {MENU_CITY, "", E::kLookupOpens, 4},
    {MENU_CITY, "X", E::kMsg28, 0},
    {MENU_CITY, "AUSTIN", E::kLookupOpens, 4},

    {MENU_CITY_MORE, "?", E::kHelp, 26},
    {MENU_CITY_MORE, "B", E::kLeave2, 0},
    {MENU_CITY_MORE, "M", E::kLeave0, 0},
    {MENU_CITY_MORE, "F", E::kTo, MENU_CITY},
    {MENU_CITY_MORE, "C", E::kTo, MENU_CALLSIGN},
    {MENU_CITY_MORE, "N", E::kTo, MENU_LAST_NAME},
    {MENU_CITY_MORE, "S", E::kTo, MENU_STATE},
    {MENU_CITY_MORE, "Z", E::kTo, MENU_ZIP},
    {MENU_CITY_MORE, "A", E::kLookupOpens, 4},
    {MENU_CITY_MORE, "", E::kLookupOpens, 4},
    {MENU_CITY_MORE, "X", E::kMsg28, 0},
    {MENU_CITY_MORE, "ALL", E::kLookupOpens, 4},

    {MENU_ZIP, "?", E::kHelp, 18},
    {MENU_ZIP, "B", E::kLeave2, 0},
    {MENU_ZIP, "M", E::kLeave0, 0},
    {MENU_ZIP, "F", E::kTo, MENU_MAIN},
    {MENU_ZIP, "C", E::kTo, MENU_CALLSIGN},
    {MENU_ZIP, "N", E::kTo, MENU_LAST_NAME},
    {MENU_ZIP, "S", E::kTo, MENU_STATE},
    {MENU_ZIP, "Z", E::kMsg28, 0},
    {MENU_ZIP, "A", E::kMsg28, 0},
    {MENU_ZIP, "", E::kMsg34, 0},
    {MENU_ZIP, "X", E::kMsg28, 0},
    {MENU_ZIP, "12", E::kMsg34, 0},
    {MENU_ZIP, "12345", E::kLookupOpens, 3},
    {MENU_ZIP, "k1a 0b1", E::kLookupOpens, 3},

    {MENU_ZIP_MORE, "?", E::kHelp, 20},
    {MENU_ZIP_MORE, "B", E::kLeave2, 0},
    {MENU_ZIP_MORE, "MORE", E::kLeave0, 0},
    {MENU_ZIP_MORE, "F", E::kTo, MENU_ZIP},
    {MENU_ZIP_MORE, "C", E::kTo, MENU_CALLSIGN},
    {MENU_ZIP_MORE, "N", E::kTo, MENU_LAST_NAME},
    {MENU_ZIP_MORE, "S", E::kTo, MENU_STATE},
    {MENU_ZIP_MORE, "Z", E::kTo, MENU_ZIP},
    {MENU_ZIP_MORE, "ALL", E::kLookupOpens, 3},
    {MENU_ZIP_MORE, "", E::kLookupOpens, 3},
    {MENU_ZIP_MORE, "12345", E::kMsg28, 0},
};

// Test names such as State10_Line_K1A_0B1 say which cell failed.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in parameterised test names, so other
  // characters become underscores: "k1a 0b1" turns into k1a_0b1.
  std::string name = "State" + std::to_string(info.param.state) + "_Line_";
  for (const char* p = info.param.line; *p; ++p) {
    // The cast matters because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  if (info.param.line[0] == '\0') name += "empty";
  // Names must be unique within the suite; the row index keeps them so even when two lines differ
  // only in replaced characters.
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AllStates, MenuTable, ::testing::ValuesIn(kCases), case_name);

// Text that the state keeps without a look-up: the state code.
TEST(MenuText, StateCodeIsStoredAndCityPromptFollows) {
  // The stored code is the first two characters in upper case, so "new york" gives "NE". An empty
  // line stores an empty code and still moves on to the city prompt.
  struct {
    const char* line;
    const char* code;
  } cases[] = {{"new york", "NE"}, {"", ""}, {"TX", "TX"}};
  for (const auto& c : cases) {
    DoorFixture door;
    SessionState before = stored_state(MENU_STATE);
    door.set_state(before);
    std::vector<std::string> words;
    // The text goes in as a single argument with its blank inside, unlike the table test, which
    // splits at blanks.
    if (c.line[0]) words = {c.line};
    auto result = door.run("QX1ZZ", "1", words);
    EXPECT_EQ(result.out, msg(23)) << c.line;
    EXPECT_EQ(result.status, 1);
    std::string bytes = door.state_bytes();
    // Checks the file's size before its contents are read back as a session, and stops the test if
    // it is wrong.
    ASSERT_EQ(bytes.size(), 98u);
    SessionState after = door.state();
    EXPECT_EQ(after.menu_state, MENU_CITY);
    EXPECT_STREQ(after.state_code, c.code) << c.line;
    EXPECT_STREQ(after.last_name, before.last_name);
    // The stored city key stays "TXAUSTIN" even when the new code is "NE"; entering a state code
    // does not reset it.
    EXPECT_STREQ(after.city_key, before.city_key);
  }
}

TEST(MenuState, OutOfRangeStoredStateEndsWithStatusTwoAndNoOutput) {
  // The values just past either end of the twelve states. "C" is a command that moves on from many
  // valid states, yet here it must print nothing, not even a prompt, and leave the file as stored.
  for (int16_t bad : {int16_t{12}, int16_t{-1}}) {
    DoorFixture door;
    SessionState before = stored_state(bad);
    door.set_state(before);
    auto result = door.run("QX1ZZ", "1", {"C"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(door.state_bytes(), state_file_bytes(before));
  }
}

}  // namespace
}  // namespace keldrun
