// SPDX-License-Identifier: MIT
// End-to-end runs of the first-name and middle-initial steps through the built door, on
// databases made with keldrun-admin build: the whole-name comparison from match_pos, the
// skip-ahead with its sort-order test, pages of first names, the full displays of the
// matching records and the group list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "door_test.h"
#include "generated_call.h"
#include "menu/menu.h"
#include "session/session_state.h"
#include "text_columns.h"

namespace keldrun {
namespace {

using testing::generated_call;
using testing::RunResult;

struct Person {
  std::string call, last, first, initial, street = "1 MAIN ST";
};

std::string record_line(const Person& p) {
  return p.call + "|E|" + p.last + "|" + p.first + "|" + p.initial + "|" + p.street +
         "|TOWN|ST|12345||||||";
}

std::string compact(const std::string& call) {
  return (call + "      ").substr(0, 6);
}

std::string full_display(const Person& p) {
  return std::string("\n").append(compact(p.call)) + "   E\n" + p.first + " " + p.initial + " " +
         p.last + "\n" + p.street + "\nTOWN, ST    12345\n<37>\n";
}

std::string name_list_line(const Person& p) {
  return testing::name_list_line(compact(p.call), "E",
                                 p.first + " " + p.initial + " " + p.last + " ");
}

class FirstNameSearch : public testing::DoorTest {
 protected:
  void build(const std::vector<Person>& people) const {
    std::vector<std::string> lines;
    for (const auto& p : people) lines.push_back(record_line(p));
    DoorTest::build(lines);
  }

  // The last-name step run for `last` from MENU_LAST_NAME; it must find the name.
  void last_name(const std::string& last) {
    start_at(MENU_LAST_NAME);
    ASSERT_EQ(type({last}).out, "<11>\n");
  }

  // Raw offset in the name database of the line of `p` (its names and initial are unique
  // in the tests that ask).
  int32_t offset_of(const Person& p) const {
    const std::string db = door_.read_file("db/tarvo2.dat");
    const size_t at = db.find("|" + p.last + "|" + p.first + "|" + p.initial + "|");
    if (at == std::string::npos) return -1;
    return static_cast<int32_t>(db.rfind('\n', at) + 1);
  }
};

TEST_F(FirstNameSearch, FirstNameIsWholeAndLastNameAPrefix) {
  const Person adam{"K1AA", "SMITH", "ADAM", ""};
  build({adam,
         {"K1AB", "SMITH", "ZACK", ""},
         {"K1AC", "SMITHERS", "JOHN", ""},
         {"K1AD", "SMITZ", "AL", ""},
         {"K1AE", "DOE", "JOHNNY", ""}});

  last_name("SMITH");
  RunResult r = type({"JOHN"});  // the scan stops at (SMITH, ZACK)
  EXPECT_EQ(r.out, "<33>\nADAM\nZACK\nJOHN\n<11>\n");
  EXPECT_EQ(r.status, 1);
  SessionState after = state();
  EXPECT_EQ(after.menu_state, MENU_FIRST_NAME);
  EXPECT_STREQ(after.first_name, "");
  EXPECT_STREQ(after.last_name, "SMITH");

  r = type({"ADAM"});
  EXPECT_EQ(r.out, "<15>\n");
  after = state();
  EXPECT_EQ(after.menu_state, MENU_INITIAL);
  EXPECT_STREQ(after.first_name, "ADAM");
  EXPECT_EQ(after.match_pos, offset_of(adam));

  last_name("DOE");
  EXPECT_EQ(type({"JOHN"}).out, "<33>\nJOHNNY\n<11>\n");

  // A first name after every line of the file: message 33 at its end.
  last_name("SMITZ");
  EXPECT_EQ(type({"ZZZ"}).out, "<33>\nAL\n<11>\n");
}

TEST_F(FirstNameSearch, PagesSuppressConsecutiveRepeats) {
  build({{"K1AA", "SMITH", "ANN", ""},
         {"K1AB", "SMITH", "ANN", "B"},
         {"K1AC", "SMITH", "BOB", ""},
         {"K1AD", "SMITHERS", "ANN", ""},
         {"K1AE", "SMITZ", "AL", ""}});
  last_name("SMITH");
  EXPECT_EQ(type({"CARL"}).out, "<33>\nANN\nBOB\nANN\n<11>\n");
}

TEST_F(FirstNameSearch, PagesAcrossSeveralPages) {
  // Ten first names, each on two lines, then another last name.
  std::vector<Person> people;
  for (int i = 0; i < 10; ++i) {
    const std::string first = std::string("N") + static_cast<char>('A' + i);
    people.push_back({generated_call(2 * i), "SMITH", first, "A"});
    people.push_back({generated_call(2 * i + 1), "SMITH", first, "B"});
  }
  people.push_back({"K1ZZ", "TAYLOR", "TOM", ""});
  build(people);
  door_.write_program_config(5);

  last_name("SMITH");
  RunResult r = type({"NAB"});
  EXPECT_EQ(r.out, "<33>\nNA\nNB\nNC\nND\n<13>\n");
  SessionState after = state();
  EXPECT_EQ(after.menu_state, MENU_FIRST_NAME_MORE);
  EXPECT_STREQ(after.first_name, "");
  EXPECT_EQ(after.list_pos, offset_of(people[8]));  // the first line of NE
  EXPECT_EQ(type({"A"}).out, "NE\nNF\nNG\nNH\n<13>\n");
  EXPECT_EQ(type({}).out, "NI\nNJ\n<11>\n");
  EXPECT_EQ(state().menu_state, MENU_FIRST_NAME);

  // Eight names fill two pages exactly; the second page meets TAYLOR and ends the list.
  people.erase(people.begin() + 16, people.begin() + 20);
  build(people);
  last_name("SMITH");
  EXPECT_EQ(type({"NAB"}).out, "<33>\nNA\nNB\nNC\nND\n<13>\n");
  EXPECT_EQ(type({"A"}).out, "NE\nNF\nNG\nNH\n<11>\n");

  // A first name typed on a later page is searched from match_pos.
  last_name("SMITH");
  EXPECT_EQ(type({"NAB"}).out, "<33>\nNA\nNB\nNC\nND\n<13>\n");
  EXPECT_EQ(type({"NB"}).out, "<15>\n");
  EXPECT_EQ(state().match_pos, offset_of(people[2]));
}

TEST_F(FirstNameSearch, SkipAheadCrossesALargeGroupInSortOrder) {
  // 1500 SMITH lines of about 120 bytes: the wanted name lies far from match_pos, and a jump
  // that lands at or past it must be refused.
  const std::string street(80, 'S');
  std::vector<Person> people = {{"K1AA", "AAA", "A", ""}};
  for (int i = 0; i < 1500; ++i) {
    char first[8];
    std::snprintf(first, sizeof first, "F%04d", i);
    people.push_back({generated_call(i), "SMITH", first, "", street});
  }
  // A longer last name with the prefix follows, its first names sorting before the wanted
  // ones: a jump onto one of its lines would pass the last SMITH lines.
  for (int i = 0; i < 40; ++i) {
    char first[8];
    std::snprintf(first, sizeof first, "A%04d", i);
    people.push_back({generated_call(2000 + i), "SMITHERS", first, "", street});
  }
  build(people);

  for (int wanted : {0, 7, 400, 1001, 1495, 1496, 1497, 1498, 1499}) {
    last_name("SMITH");
    char first[8];
    std::snprintf(first, sizeof first, "F%04d", wanted);
    EXPECT_EQ(type({first}).out, "<15>\n") << first;
    EXPECT_EQ(state().match_pos, offset_of(people[1 + wanted])) << first;
    EXPECT_EQ(type({""}).out, full_display(people[1 + wanted]) + "<7>\n") << first;
  }
  // Between two first names: not found, and the page starts at the top of the group.
  last_name("SMITH");
  RunResult r = type({"F0750X"});
  std::string expected = "<33>\n";
  for (int i = 0; i < 19; ++i) {
    char first[8];
    std::snprintf(first, sizeof first, "F%04d\n", i);
    expected += first;
  }
  EXPECT_EQ(r.out, expected + "<13>\n");
}

TEST_F(FirstNameSearch, InitialShowsEveryMatchingRecordInFull) {
  const Person jane_a{"K1AA", "DOE", "JANE", "A"};
  const Person jane_c1{"K1AB", "DOE", "JANE", "C"};
  const Person jane_c2{"K2AB", "DOE", "JANE", "C"};
  const Person john{"K1AC", "DOE", "JOHN", ""};
  build({jane_a, jane_c1, jane_c2, john, {"K1AD", "EVANS", "EVE", ""}});

  last_name("DOE");
  ASSERT_EQ(type({"JANE"}).out, "<15>\n");
  RunResult r = type({"c"});
  EXPECT_EQ(r.out, full_display(jane_c1) + full_display(jane_c2) + "<7>\n");
  EXPECT_EQ(r.status, 1);
  SessionState after = state();
  EXPECT_EQ(after.menu_state, MENU_LAST_NAME);
  EXPECT_STREQ(after.last_name, "");
  EXPECT_STREQ(after.first_name, "");
  EXPECT_STREQ(after.initial, "");

  last_name("DOE");
  ASSERT_EQ(type({"JANE"}).out, "<15>\n");
  EXPECT_EQ(type({"B"}).out, "<35>\n" + name_list_line(jane_a) + name_list_line(jane_c1) +
                                 name_list_line(jane_c2) + "<7>\n");

  // The empty line selects records whose initial is empty.
  last_name("DOE");
  ASSERT_EQ(type({"JOHN"}).out, "<15>\n");
  EXPECT_EQ(type({}).out, full_display(john) + "<7>\n");
  // Commands are initials too.
  last_name("DOE");
  ASSERT_EQ(type({"JOHN"}).out, "<15>\n");
  EXPECT_EQ(type({"?"}).out, "<35>\n" + name_list_line(john) + "<7>\n");
}

TEST_F(FirstNameSearch, NoGroupListWhenTheNameRunsToTheEndOfTheFile) {
  const Person jane{"K1AA", "DOE", "JANE", "A"};
  build({{"K1AB", "ADAMS", "AL", ""}, jane});
  last_name("DOE");
  ASSERT_EQ(type({"JANE"}).out, "<15>\n");
  EXPECT_EQ(type({"Q"}).out, "<35>\n<7>\n");
}

TEST_F(FirstNameSearch, GroupListStopsAtFifteenLines) {
  std::vector<Person> people;
  for (int i = 0; i < 20; ++i) {
    people.push_back(
        {generated_call(i), "DOE", "JANE", std::string(1, static_cast<char>('B' + i))});
  }
  people.push_back({"K1ZZ", "EVANS", "EVE", ""});
  build(people);
  last_name("DOE");
  ASSERT_EQ(type({"JANE"}).out, "<15>\n");
  std::string expected = "<35>\n";
  for (int i = 0; i < 15; ++i) expected += name_list_line(people[i]);
  EXPECT_EQ(type({"A"}).out, expected + "<7>\n");
}

TEST_F(FirstNameSearch, ReadFailuresEndTheRunAndKeepTheState) {
  std::vector<Person> people;
  for (int i = 0; i < 6; ++i) {
    people.push_back({generated_call(i), "DOE", std::string("N") + static_cast<char>('A' + i), ""});
  }
  build(people);
  door_.write_program_config(10);
  std::string db = door_.read_file("db/tarvo2.dat");
  db[db.find("MAIN", db.find("|DOE|ND|"))] = '\0';
  door_.write_file("db/tarvo2.dat", db);

  last_name("DOE");
  std::string stored = door_.state_bytes();
  RunResult r = type({"NAA"});  // the page runs into the damaged line
  EXPECT_EQ(r.out, "<33>\nNA\nNB\nNC\n<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);

  r = type({"NE"});  // the search runs into it
  EXPECT_EQ(r.out, "<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);

  ASSERT_EQ(type({"NC"}).out, "<15>\n");
  stored = door_.state_bytes();
  r = type({"Q"});  // the initial step runs into it
  EXPECT_EQ(r.out, "<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);
}

TEST_F(FirstNameSearch, GroupListReadFailureEndsTheRun) {
  const Person b{"K1AA", "DEE", "NZ", "B"};
  build({b, {"K1AB", "DEE", "NZ", "C"}});
  std::string db = door_.read_file("db/tarvo2.dat");
  db[db.find("MAIN", db.find("|DEE|NZ|C|"))] = '\0';
  door_.write_file("db/tarvo2.dat", db);

  last_name("DEE");
  ASSERT_EQ(type({"NZ"}).out, "<15>\n");
  const std::string stored = door_.state_bytes();
  RunResult r = type({"A"});
  EXPECT_EQ(r.out, "<35>\n" + name_list_line(b) + "<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);
}

}  // namespace
}  // namespace keldrun
