// SPDX-License-Identifier: MIT
// End-to-end runs of the ZIP and postal-code search through the built door, on databases
// made with keldrun-admin build: both forms, the pages of ZIP list lines compared on five
// characters, lists that end on and exactly after a page, and the failure paths.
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
  std::string call, last, first, zip, street = "1 MAIN ST", city = "TOWN";
};

std::string record_line(const Person& p) {
  return p.call + "|E|" + p.last + "|" + p.first + "|Q|" + p.street + "|" + p.city + "|ST|" +
         p.zip + "||||||";
}

std::string zip_list_line(const Person& p) {
  return testing::zip_list_line(testing::column(p.call, 6), "E", p.first + " Q " + p.last + " ",
                                p.street, p.city);
}

class ZipSearch : public testing::DoorTest {
 protected:
  void build(const std::vector<Person>& people) const {
    std::vector<std::string> lines;
    for (const auto& p : people) lines.push_back(record_line(p));
    DoorTest::build(lines);
  }
};

std::vector<Person> numbered(const std::string& zip, int count, int first_call) {
  std::vector<Person> people;
  for (int i = 0; i < count; ++i) {
    char last[16];
    std::snprintf(last, sizeof last, "L%s%03d", zip.c_str(), i);
    people.push_back({generated_call(first_call + i), last, "F", zip});
  }
  return people;
}

TEST_F(ZipSearch, ListsTheRecordsOfOneZipCode) {
  std::vector<Person> people = numbered("12345", 3, 0);
  const std::vector<Person> before = numbered("12300", 2, 10);
  const std::vector<Person> after = numbered("12346", 2, 20);
  std::vector<Person> all = people;
  all.insert(all.end(), before.begin(), before.end());
  all.insert(all.end(), after.begin(), after.end());
  build(all);

  start_at(MENU_ZIP);
  RunResult r = type({"12345"});
  EXPECT_EQ(r.out, zip_list_line(people[0]) + zip_list_line(people[1]) + zip_list_line(people[2]) +
                       "<17>\n");
  EXPECT_EQ(r.status, 1);
  SessionState s = state();
  EXPECT_EQ(s.menu_state, MENU_ZIP);
  EXPECT_STREQ(s.zip_key, "12345");
  EXPECT_EQ(s.list_pos, 0);

  // Absent codes: message 35, whether a later code follows or the code sorts after the last.
  EXPECT_EQ(type({"12344"}).out, "<35>\n<17>\n");
  r = type({"99999"});
  EXPECT_EQ(r.out, "<35>\n<17>\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(state().menu_state, MENU_ZIP);
  EXPECT_STREQ(state().zip_key, "99999");
  EXPECT_EQ(state().list_pos, 0);
  // Neither form: the menu's message 34.
  EXPECT_EQ(type({"1234"}).out, "<34>\n<17>\n");
  EXPECT_EQ(type({"-1234"}).out, "<34>\n<17>\n");
  // The last matching line of the file ends the list on the same page.
  EXPECT_EQ(type({"12346"}).out, zip_list_line(after[0]) + zip_list_line(after[1]) + "<17>\n");
}

TEST_F(ZipSearch, PostalCodesListOnTheirFirstFiveCharacters) {
  const Person a{"VE3AA", "ARCHER", "ANN", "K1A0B1"};
  const Person b{"VE3AB", "BOYD", "BEN", "K1A0B1"};
  const Person c{"VE3AC", "COLE", "CY", "K1A0B2"};  // differs in the sixth character
  const Person d{"VE3AD", "DIX", "DI", "K1A1A1"};
  build({d, c, b, a});

  start_at(MENU_ZIP);
  RunResult r = type({"k1a", "0b1"});
  EXPECT_EQ(r.out, zip_list_line(a) + zip_list_line(b) + zip_list_line(c) + "<17>\n");
  EXPECT_STREQ(state().zip_key, "K1A0B1");

  // Five characters of a postal code pass the ZIP-code form; the scan wants the whole field.
  EXPECT_EQ(type({"K1A0B"}).out, "<35>\n<17>\n");
  // Six characters pass neither form.
  EXPECT_EQ(type({"K1A0B1"}).out, "<34>\n<17>\n");
  // A postal code after the last line of the file is absent like any other.
  EXPECT_EQ(type({"Y9Z", "9Z9"}).out, "<35>\n<17>\n");
  EXPECT_STREQ(state().zip_key, "Y9Z9Z9");
}

TEST_F(ZipSearch, PagesOfNineteenUntilTheListEnds) {
  std::vector<Person> people = numbered("54321", 38, 0);  // two pages exactly
  std::vector<Person> all = people;
  const std::vector<Person> next = numbered("54322", 1, 100);
  all.insert(all.end(), next.begin(), next.end());
  build(all);

  start_at(MENU_ZIP);
  std::string page1, page2;
  for (int i = 0; i < 19; ++i) page1 += zip_list_line(people[i]);
  for (int i = 19; i < 38; ++i) page2 += zip_list_line(people[i]);
  RunResult r = type({"54321"});
  EXPECT_EQ(r.out, page1 + "<19>\n");
  SessionState s = state();
  EXPECT_EQ(s.menu_state, MENU_ZIP_MORE);
  EXPECT_NE(s.list_pos, 0);
  EXPECT_EQ(type({"A"}).out, page2 + "<19>\n");
  r = type({});
  EXPECT_EQ(r.out, "<17>\n");  // the empty page after a list that filled its last page
  s = state();
  EXPECT_EQ(s.menu_state, MENU_ZIP);
  EXPECT_EQ(s.list_pos, 0);
}

TEST_F(ZipSearch, SmallPagesAndAListAtTheEndOfTheFile) {
  std::vector<Person> people = numbered("00501", 7, 0);
  build(people);
  door_.write_program_config(4);
  start_at(MENU_ZIP);
  EXPECT_EQ(type({"00501"}).out, zip_list_line(people[0]) + zip_list_line(people[1]) +
                                     zip_list_line(people[2]) + "<19>\n");
  EXPECT_EQ(type({"ALL"}).out, zip_list_line(people[3]) + zip_list_line(people[4]) +
                                   zip_list_line(people[5]) + "<19>\n");
  EXPECT_EQ(type({"A"}).out, zip_list_line(people[6]) + "<17>\n");
  EXPECT_EQ(state().list_pos, 0);

  // The smallest page size, 2, shows one line a page.
  door_.write_program_config(2);
  EXPECT_EQ(type({"00501"}).out, zip_list_line(people[0]) + "<19>\n");
  EXPECT_EQ(type({"A"}).out, zip_list_line(people[1]) + "<19>\n");
  // A page size of 1 would show no line and offer more for ever: the configuration is
  // refused before the stored list is touched.
  type({"00501"});
  ASSERT_EQ(state().menu_state, MENU_ZIP_MORE);
  const std::string kept = door_.state_bytes();
  door_.write_program_config(1);
  RunResult r = type({"A"});
  EXPECT_EQ(r.out, "Configuration file " + door_.path("door/KELDRUN.CFG") +
                       ": page size \"1\" is not a number from 2 to 1000.\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), kept);
}

TEST_F(ZipSearch, FailuresEndTheRunAndKeepTheState) {
  std::vector<Person> people = numbered("11111", 6, 0);
  build(people);
  door_.write_program_config(10);
  std::string db = door_.read_file("db/tarvo3.dat");
  db[db.find("MAIN", db.find("|L11111003|"))] = '\0';
  door_.write_file("db/tarvo3.dat", db);

  start_at(MENU_ZIP);
  const std::string stored = door_.state_bytes();
  RunResult r = type({"11111"});
  EXPECT_EQ(r.out, zip_list_line(people[0]) + zip_list_line(people[1]) + zip_list_line(people[2]) +
                       "<36>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);

  door_.remove("db/tarvo3.dat");
  r = type({"11111"});
  EXPECT_EQ(r.out, door_.path("db/tarvo3.dat") + " <29>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored);
}

}  // namespace
}  // namespace keldrun
