// SPDX-License-Identifier: MIT
// End-to-end runs of the state and city search through the built door, on databases made
// with keldrun-admin build: the stored state code, the city key, the exact city match, the
// pages of city list lines and the return to the state prompt.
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
  std::string call, last, city, state, zip = "78701", street = "1 MAIN ST";
};

std::string record_line(const Person& p) {
  return p.call + "|E|" + p.last + "|F|Q|" + p.street + "|" + p.city + "|" + p.state + "|" + p.zip +
         "||||||";
}

std::string city_list_line(const Person& p) {
  return testing::city_list_line(testing::column(p.call, 6), "E", "F Q " + p.last + " ", p.street,
                                 p.zip);
}

class CitySearch : public testing::DoorTest {
 protected:
  void build(const std::vector<Person>& people) const {
    std::vector<std::string> lines;
    for (const auto& p : people) lines.push_back(record_line(p));
    DoorTest::build(lines);
  }
};

std::vector<Person> residents(const std::string& city, const std::string& st, int count,
                              int first_call) {
  std::vector<Person> people;
  for (int i = 0; i < count; ++i) {
    char last[16];
    std::snprintf(last, sizeof last, "L%03d", first_call + i);
    people.push_back({generated_call(first_call + i), last, city, st});
  }
  return people;
}

TEST_F(CitySearch, StateThenCityListsTheCity) {
  const std::vector<Person> austin = residents("AUSTIN", "TX", 2, 0);
  const Person dallas{"K5AA", "DIAZ", "DALLAS", "TX"};
  const Person sa{"K5AB", "SOTO", "SAN ANTONIO", "TX"};
  const Person austin_mn{"K0AA", "ANDERSON", "AUSTIN", "MN"};
  const Person blank_city{"K5AC", "NOBODY", "", "TX"};
  build({austin[1], dallas, sa, austin_mn, austin[0], blank_city});

  start_at(MENU_STATE);
  RunResult r = type({"tx"});
  EXPECT_EQ(r.out, "<23>\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_STREQ(state().state_code, "TX");
  EXPECT_EQ(state().menu_state, MENU_CITY);

  r = type({"austin"});
  EXPECT_EQ(r.out, city_list_line(austin[0]) + city_list_line(austin[1]) + "<21>\n");
  SessionState s = state();
  EXPECT_STREQ(s.city_key, "TXAUSTIN");
  EXPECT_EQ(s.menu_state, MENU_STATE);
  EXPECT_EQ(s.list_pos, 0);

  // The state code stays: further cities at the city prompt search the same state.
  start_at(MENU_STATE);
  type({"TEXAS"});
  EXPECT_STREQ(state().state_code, "TE");
  EXPECT_EQ(type({"AUSTIN"}).out, "<35>\n<21>\n");  // TE sorts before TX: a later line follows

  start_at(MENU_STATE);
  type({"TX"});
  EXPECT_EQ(type({"SAN", "ANTONIO"}).out, city_list_line(sa) + "<21>\n");
  type({"TX"});
  EXPECT_EQ(type({"AUST"}).out, "<35>\n<21>\n");  // only the whole city name matches
  type({"TX"});
  EXPECT_EQ(type({}).out, city_list_line(blank_city) + "<21>\n");  // the empty city
  type({"MN"});
  EXPECT_EQ(type({"AUSTIN"}).out, city_list_line(austin_mn) + "<21>\n");
  // After the last line of the file, in a state after every other and in the last state:
  // message 35 as for any absent city, then back at the state prompt.
  type({"ZZ"});
  RunResult after_last = type({"ANY"});
  EXPECT_EQ(after_last.out, "<35>\n<21>\n");
  EXPECT_EQ(after_last.status, 1);
  EXPECT_EQ(state().menu_state, MENU_STATE);
  type({"TX"});
  EXPECT_EQ(type({"ZZZZ"}).out, "<35>\n<21>\n");
  EXPECT_STREQ(state().city_key, "TXZZZZ");

  // An empty state code, then the whole key typed as the city.
  start_at(MENU_STATE);
  EXPECT_EQ(type({}).out, "<23>\n");
  EXPECT_STREQ(state().state_code, "");
  EXPECT_EQ(type({"TXAUSTIN"}).out,
            city_list_line(austin[0]) + city_list_line(austin[1]) + "<21>\n");
}

TEST_F(CitySearch, PagesUntilTheListEnds) {
  const std::vector<Person> people = residents("WACO", "TX", 8, 0);  // two pages exactly
  std::vector<Person> all = people;
  all.push_back({"K5ZZ", "ZED", "YOAKUM", "TX"});
  build(all);
  door_.write_program_config(5);

  start_at(MENU_STATE);
  type({"TX"});
  RunResult r = type({"WACO"});
  EXPECT_EQ(r.out, city_list_line(people[0]) + city_list_line(people[1]) +
                       city_list_line(people[2]) + city_list_line(people[3]) + "<25>\n");
  EXPECT_EQ(state().menu_state, MENU_CITY_MORE);
  EXPECT_EQ(type({"A"}).out, city_list_line(people[4]) + city_list_line(people[5]) +
                                 city_list_line(people[6]) + city_list_line(people[7]) + "<25>\n");
  r = type({});
  EXPECT_EQ(r.out, "<21>\n");  // the empty page that ends a list which filled its last page
  SessionState s = state();
  EXPECT_EQ(s.menu_state, MENU_STATE);
  EXPECT_EQ(s.list_pos, 0);
  EXPECT_STREQ(s.city_key, "TXWACO");
}

TEST_F(CitySearch, NineteenLinesAPageAndPostalCodes) {
  std::vector<Person> people = residents("OTTAWA", "ON", 21, 0);
  for (auto& p : people) p.zip = "K1A0B1";
  build(people);

  start_at(MENU_STATE);
  type({"ON"});
  std::string page;
  for (int i = 0; i < 19; ++i) page += city_list_line(people[i]);
  EXPECT_EQ(type({"OTTAWA"}).out, page + "<25>\n");
  EXPECT_EQ(type({"A"}).out, city_list_line(people[19]) + city_list_line(people[20]) + "<21>\n");
  EXPECT_EQ(city_list_line(people[0]).size(), 79u);  // 78 columns with a postal code
}

TEST_F(CitySearch, FailuresEndTheRunAndKeepTheState) {
  const std::vector<Person> people = residents("WACO", "TX", 5, 0);
  build(people);
  std::string db = door_.read_file("db/tarvo4.dat");
  db[db.find("MAIN", db.find("|L002|"))] = '\0';
  door_.write_file("db/tarvo4.dat", db);

  start_at(MENU_STATE);
  type({"TX"});
  const std::string stored = door_.state_bytes();
  RunResult r = type({"WACO"});
  EXPECT_EQ(r.out, city_list_line(people[0]) + city_list_line(people[1]) + "<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);

  door_.remove("db/tarvo4.dat");
  r = type({"WACO"});
  EXPECT_EQ(r.out, door_.path("db/tarvo4.dat") + " <29>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);
}

}  // namespace
}  // namespace keldrun
