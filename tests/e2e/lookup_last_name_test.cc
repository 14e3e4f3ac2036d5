// SPDX-License-Identifier: MIT
// End-to-end runs of the last-name step through the built door, on databases made with
// keldrun-admin build: the prefix match, message 32 and the pages of distinct short last
// names, the skip-ahead over large groups, the start of a list no search placed, and the
// failure paths that keep the stored state.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "door_test.h"
#include "generated_call.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::generated_call;
using testing::RunResult;

// A records-file line with the given call sign and names; the other fields are filler.
std::string person(const std::string& call, const std::string& last, const std::string& first,
                   const std::string& street = "1 MAIN ST") {
  return call + "|E|" + last + "|" + first + "||" + street + "|TOWN|ST|12345||||||";
}

class LastNameSearch : public testing::DoorTest {
 protected:
  // Starts from a state file holding `state`.
  void start(const SessionState& state) const { door_.set_state(state); }
  // The stored state, which must be a whole state file.
  SessionState state() const {
    EXPECT_EQ(door_.state_bytes().size(), static_cast<size_t>(kStateFileSize));
    return door_.state();
  }

  // Raw offset in the name database of the line whose last and first name are given.
  int32_t offset_of(const std::string& last, const std::string& first) const {
    const std::string db = door_.read_file("db/tarvo2.dat");
    const std::string part = "|" + last + "|" + first + "|";
    size_t at = db.find(part);
    if (at == std::string::npos) return -1;
    return static_cast<int32_t>(db.rfind('\n', at) + 1);
  }
};

const std::vector<std::string> kAlphabet = {
    person("K1AA", "ADAMS", "ANN"), person("K1AB", "BAKER", "BOB"),
    person("K1AC", "CLARK", "CAL"), person("K1AD", "DAVIS", "DON"),
    person("K1AE", "EVANS", "EVE"), person("K1AF", "FOSTER", "FAY"),
    person("K1AG", "GRANT", "GUS"), person("K1AH", "HUGHES", "HAL"),
    person("K1AI", "IRWIN", "IDA"),
};

TEST_F(LastNameSearch, PrefixMatchLeadsToTheFirstNamePrompt) {
  build({person("K1AA", "SMITHERS", "JOHN"), person("K1AB", "JONES", "AL"),
         person("K1AC", "SMITHERS", "ADAM"), person("K1AD", "TAYLOR", "TOM")});
  SessionState before;
  before.menu_state = MENU_LAST_NAME;
  std::snprintf(before.first_name, sizeof before.first_name, "OLD");
  before.initial[0] = 'X';
  start(before);
  RunResult r = type({"smith"});
  EXPECT_EQ(r.out, "<11>\n");
  EXPECT_EQ(r.status, 1);
  SessionState after = state();
  EXPECT_EQ(after.menu_state, MENU_FIRST_NAME);
  EXPECT_STREQ(after.last_name, "SMITH");
  EXPECT_STREQ(after.first_name, "");
  EXPECT_STREQ(after.initial, "");
  EXPECT_EQ(after.match_pos, offset_of("SMITHERS", "ADAM"));
  EXPECT_EQ(after.list_pos, after.match_pos);
}

TEST_F(LastNameSearch, EmptyLastNameMatchesTheFirstRecord) {
  build(kAlphabet);
  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({}).out, "<11>\n");
  EXPECT_EQ(state().match_pos, offset_of("ADAMS", "ANN"));
}

TEST_F(LastNameSearch, AbsentNameListsPagesFromTheNameBeforeIt) {
  build(kAlphabet);
  door_.write_program_config(5);  // four names a page
  start_at(MENU_LAST_NAME);
  RunResult r = type({"BROWN"});
  EXPECT_EQ(r.out, "<32>\nBAKER\nCLARK\nDAVIS\nEVANS\n<9>\n");
  EXPECT_EQ(r.status, 1);
  SessionState after = state();
  EXPECT_EQ(after.menu_state, MENU_LAST_NAME_MORE);
  EXPECT_STREQ(after.last_name, "");
  EXPECT_EQ(after.match_pos, 0);
  EXPECT_EQ(after.list_pos, offset_of("FOSTER", "FAY"));

  // The page that reaches the last group prints it and ends the list, full or not.
  r = type({"A"});
  EXPECT_EQ(r.out, "FOSTER\nGRANT\nHUGHES\nIRWIN\n<7>\n");
  EXPECT_EQ(state().menu_state, MENU_LAST_NAME);

  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"DAWSON"}).out, "<32>\nDAVIS\nEVANS\nFOSTER\nGRANT\n<9>\n");
  EXPECT_EQ(type({}).out, "HUGHES\nIRWIN\n<7>\n");  // the empty line asks for the page too
}

TEST_F(LastNameSearch, NameBeforeEveryRecordListsFromTheFirst) {
  build(kAlphabet);
  door_.write_program_config(3);
  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"AAA"}).out, "<32>\nADAMS\nBAKER\n<9>\n");
}

TEST_F(LastNameSearch, NameAfterEveryRecordIsAbsentAndNoNamesFollowIt) {
  // The scan meets the end of the file: message 32, and the list of the names that follow is
  // empty, so it ends at once at the last-name prompt. Also for a name that begins with the
  // last name of the file and sorts after it.
  build(kAlphabet);
  door_.write_program_config(4);
  const int32_t end_of_file = static_cast<int32_t>(door_.read_file("db/tarvo2.dat").size());
  for (const char* typed : {"ZZ", "IRWINA"}) {
    start_at(MENU_LAST_NAME);
    RunResult r = type({typed});
    EXPECT_EQ(r.out, "<32>\n<7>\n") << typed;
    EXPECT_EQ(r.status, 1);
    SessionState after = state();
    EXPECT_EQ(after.menu_state, MENU_LAST_NAME);
    EXPECT_STREQ(after.last_name, "");
    EXPECT_EQ(after.match_pos, 0);
    EXPECT_EQ(after.list_pos, end_of_file);
  }
  // A page request on a fresh state (list_pos 0, placed by no search) begins after the first
  // line of the file, which is not a record.
  start_at(MENU_LAST_NAME_MORE);
  EXPECT_EQ(type({"A"}).out, "ADAMS\nBAKER\nCLARK\n<9>\n");
}

TEST_F(LastNameSearch, PagesGroupByShortLastName) {
  build({person("K1AA", "VAN DYKE", "A"), person("K1AB", "VAN DYKE", "B"),
         person("K1AC", "VAN HORN", "C"), person("K1AD", "VANCE", "D"),
         person("K1AE", "ULLMAN", "E"), person("K1AF", "WU", "F")});
  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"VA"}).out, "<11>\n");
  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"VAMP"}).out, "<32>\nULLMAN\nVAN DYKE\nVANCE\nWU\n<7>\n");
}

TEST_F(LastNameSearch, PageBoundsFollowThePageSize) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) {
    lines.push_back(
        person(generated_call(i), std::string("NAME") + static_cast<char>('A' + i), "X"));
  }
  build(lines);
  start_at(MENU_LAST_NAME);
  RunResult r = type({"NAMA"});  // page_size 20: nineteen names
  std::string expected = "<32>\n";
  for (int i = 0; i < 19; ++i) expected += std::string("NAME") + static_cast<char>('A' + i) + "\n";
  EXPECT_EQ(r.out, expected + "<9>\n");
  EXPECT_EQ(type({"A"}).out, "NAMET\nNAMEU\nNAMEV\nNAMEW\nNAMEX\nNAMEY\n<7>\n");

  // The smallest page size, 2, shows one name a page.
  door_.write_program_config(2);
  SessionState more;
  more.menu_state = MENU_LAST_NAME_MORE;
  more.list_pos = offset_of("NAMEC", "X");
  start(more);
  EXPECT_EQ(type({"A"}).out, "NAMEC\n<9>\n");
  EXPECT_EQ(state().list_pos, offset_of("NAMED", "X"));
  // A page size of 1 would print nothing and report more for ever: refused, state kept.
  door_.write_program_config(1);
  const std::string kept = door_.state_bytes();
  RunResult refused = type({"A"});
  EXPECT_EQ(refused.out, "Configuration file " + door_.path("door/KELDRUN.CFG") +
                             ": page size \"1\" is not a number from 2 to 1000.\n\n");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(door_.state_bytes(), kept);
}

TEST_F(LastNameSearch, SkipAheadCrossesGroupsOfMoreThan100000Bytes) {
  // SMITH and SMYTHE groups of about 150000 and 120000 bytes around a one-line SMITHE group:
  // a jump may only be accepted where the line after its target still has the same name.
  const std::string street(80, 'S');
  std::vector<std::string> lines = {person("K1AA", "AAA", "A")};
  int n = 0;
  for (int i = 0; i < 1300; ++i) {
    char first[8];
    std::snprintf(first, sizeof first, "F%04d", i);
    lines.push_back(person(generated_call(n++), "SMITH", first, street));
  }
  lines.push_back(person("K1AB", "SMITHE", "B"));
  for (int i = 0; i < 1000; ++i) {
    char first[8];
    std::snprintf(first, sizeof first, "G%04d", i);
    lines.push_back(person(generated_call(n++), "SMYTHE", first, street));
  }
  lines.push_back(person("K1AC", "TAYLOR", "T"));
  build(lines);
  ASSERT_GT(offset_of("SMITHE", "B") - offset_of("SMITH", "F0000"), 100000);
  ASSERT_GT(offset_of("TAYLOR", "T") - offset_of("SMYTHE", "G0000"), 100000);

  door_.write_program_config(4);
  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"AB"}).out, "<32>\nAAA\nSMITH\nSMITHE\n<9>\n");
  EXPECT_EQ(state().list_pos, offset_of("SMYTHE", "G0000"));
  EXPECT_EQ(type({"A"}).out, "SMYTHE\nTAYLOR\n<7>\n");

  start_at(MENU_LAST_NAME);
  EXPECT_EQ(type({"SMYTHE"}).out, "<11>\n");
  EXPECT_EQ(state().match_pos, offset_of("SMYTHE", "G0000"));
}

TEST_F(LastNameSearch, FailuresEndTheRunAndKeepTheState) {
  build(kAlphabet);
  door_.write_program_config(5);
  // A NUL byte in the EVANS line: the page reads up to it, then reports the failure.
  std::string db = door_.read_file("db/tarvo2.dat");
  const size_t evans = db.find("|EVANS|");
  ASSERT_NE(evans, std::string::npos);
  db[db.find("MAIN", evans)] = '\0';
  door_.write_file("db/tarvo2.dat", db);

  SessionState more;
  more.menu_state = MENU_LAST_NAME_MORE;
  more.list_pos = offset_of("BAKER", "BOB");
  start(more);
  const std::string stored = door_.state_bytes();
  RunResult r = type({"A"});
  EXPECT_EQ(r.out, "BAKER\nCLARK\nDAVIS\n<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);

  door_.remove("db/tarvo2.dat");
  r = type({"A"});
  EXPECT_EQ(r.out, door_.path("db/tarvo2.dat") + " <29>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);
  start_at(MENU_LAST_NAME);
  const std::string fresh = door_.state_bytes();
  r = type({"SMITH"});
  EXPECT_EQ(r.out, door_.path("db/tarvo2.dat") + " <29>\n<27>\n");
  EXPECT_EQ(door_.state_bytes(), fresh);
}

}  // namespace
}  // namespace keldrun
