// SPDX-License-Identifier: MIT
// A whole scripted session through keldrun-admin host on a generated directory: the menu
// tree walked from the main menu through every look-up (call sign, a cross-reference, last
// name to first name to initial, a list of last names over two pages, ZIP and postal-code
// pages, state and city pages), with the transcript checked byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "text_columns.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

struct Person {
  std::string call, last, first, initial, street, city, state, zip;
};

std::string record_line(const Person& p) {
  return p.call + "|E|" + p.last + "|" + p.first + "|" + p.initial + "|" + p.street + "|" + p.city +
         "|" + p.state + "|" + p.zip + "||||||";
}

std::string compact(const std::string& call) {
  return (call + "      ").substr(0, 6);
}

std::string display_zip(const std::string& zip) {
  return zip.size() == 6 ? zip.substr(0, 3) + " " + zip.substr(3) : zip;
}

std::string name_text(const Person& p) {
  return p.first + " " + p.initial + " " + p.last + " ";
}

std::string full_display(const Person& p, const std::string& white_pages) {
  return std::string("\n").append(compact(p.call)) + "   E\n" + p.first + " " + p.initial + " " +
         p.last + "\n" + p.street + "\n" + p.city + ", " + p.state + "    " + display_zip(p.zip) +
         "\n" + white_pages;
}

std::string zip_line(const Person& p) {
  return testing::zip_list_line(compact(p.call), "E", name_text(p), p.street, p.city);
}

std::string city_line(const Person& p) {
  return testing::city_list_line(compact(p.call), "E", name_text(p), p.street, p.zip);
}

// Distinct call signs for generated records: K1AAA, K1AAB, ...
std::string generated_call(int n) {
  std::string call = "K1AAA";
  call[3] = static_cast<char>('A' + n / 26 % 26);
  call[4] = static_cast<char>('A' + n % 26);
  return call;
}

TEST(SessionWalk, WalksTheWholeMenuTree) {
  DoorFixture door;
  door.write_program_config(5);  // four lines a page

  const Person aw{"W1AW", "HIRAM", "PERCY", "M", "225 MAIN ST", "NEWINGTON", "CT", "06111"};
  const Person jane{"N2JD", "DOE", "JANE", "A", "9 ELM ST", "ALBANY", "NY", "12201"};
  const Person jane_b{"N2JE", "DOE", "JANE", "B", "9 ELM ST", "ALBANY", "NY", "12201"};
  std::vector<Person> people = {aw, jane, jane_b};
  // Distinct last names around BROWN for a list of two pages: BAKER, BURNS, CLARK, ...
  const std::vector<std::string> lasts = {"ADAMS", "BAKER", "BURNS", "CLARK",
                                          "DAVIS", "EVANS", "FOSTER"};
  // A ZIP code with six records and a postal code with five, in Austin and Ottawa.
  std::vector<Person> zip_people, postal_people;
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    zip_people.push_back({generated_call(n++), lasts[i % lasts.size()],
                          std::string("Z").append(std::to_string(i)), "",
                          std::to_string(100 + i) + " CONGRESS AVE", "AUSTIN", "TX", "78701"});
  }
  for (int i = 0; i < 5; ++i) {
    postal_people.push_back({generated_call(n++), std::string("P").append(std::to_string(i)),
                             "ANNE", "", "1 WELLINGTON", "OTTAWA", "ON", "K1A0B1"});
  }
  people.insert(people.end(), zip_people.begin(), zip_people.end());
  people.insert(people.end(), postal_people.begin(), postal_people.end());
  people.push_back(
      {generated_call(n++), "FOSTER", "FAY", "", "2 OAK ST", "HOUSTON", "TX", "77002"});

  std::string records;
  for (const auto& p : people) records += record_line(p) + "\n";
  records += "WA1XYZ|:|W1AW\n";
  RunResult built = door.build_directory(records);
  ASSERT_EQ(built.status, 0) << built.err;
  door.write_file("wp.txt", "W1AW|ARRL headquarters\n");
  RunResult wp = door.admin({"whitepages", door.path("wp.txt"), door.path("host")});
  ASSERT_EQ(wp.status, 0) << wp.err;
  ASSERT_EQ(symlink(KELDRUN_DOOR_PATH, door.door_argv0().c_str()), 0);

  // The Austin records in city order (last name, then first name).
  std::vector<Person> austin = zip_people;
  std::sort(austin.begin(), austin.end(), [](const Person& a, const Person& b) {
    return a.last != b.last ? a.last < b.last : a.first < b.first;
  });
  std::vector<Person> zip_order = austin;  // the ZIP database breaks ties the same way

  struct Step {
    std::string typed, answer;
  };
  const std::vector<Step> steps = {
      {"C", "<5>\n"},
      {"w1aw", full_display(aw, "L18 ARRL headquarters\n") + "<5>\n"},
      {"WA1XYZ",
       std::string("<31>\n").append(full_display(aw, "L18 ARRL headquarters\n")) + "<5>\n"},
      {"N", "<7>\n"},
      {"doe", "<11>\n"},
      {"jane", "<15>\n"},
      {"b", full_display(jane_b, "<37>\n") + "<7>\n"},
      {"BROWN", "<32>\nBAKER\nBURNS\nCLARK\nDAVIS\n<9>\n"},
      {"A", "DOE\nEVANS\nFOSTER\nHIRAM\n<9>\n"},
      {"Z", "<17>\n"},
      {"78701", zip_line(zip_order[0]) + zip_line(zip_order[1]) + zip_line(zip_order[2]) +
                    zip_line(zip_order[3]) + "<19>\n"},
      {"", zip_line(zip_order[4]) + zip_line(zip_order[5]) + "<17>\n"},
      {"K1A 0B1", zip_line(postal_people[0]) + zip_line(postal_people[1]) +
                      zip_line(postal_people[2]) + zip_line(postal_people[3]) + "<19>\n"},
      {"A", zip_line(postal_people[4]) + "<17>\n"},
      {"S", "<21>\n"},
      {"TX", "<23>\n"},
      {"AUSTIN", city_line(austin[0]) + city_line(austin[1]) + city_line(austin[2]) +
                     city_line(austin[3]) + "<25>\n"},
      {"A", city_line(austin[4]) + city_line(austin[5]) + "<21>\n"},
      {"ON", "<23>\n"},
      {"OTTAWA", city_line(postal_people[0]) + city_line(postal_people[1]) +
                     city_line(postal_people[2]) + city_line(postal_people[3]) + "<25>\n"},
      {"M", "<16>\n"},
  };
  std::string script;
  std::string transcript = "KELDRUN.EXE Version 0.01\n\n<2>\n<3>\n";
  for (const Step& step : steps) {
    script += step.typed + "\r\n";
    transcript += step.typed + "\n" + step.answer;
  }
  door.write_file("script.txt", script);

  RunResult session = door.admin({"host", "--door", door.door_argv0(), "--session", "QX1ZZ",
                                  "--record", "0", "--script", door.path("script.txt")});
  EXPECT_EQ(session.status, 0) << session.err;
  EXPECT_EQ(session.out, transcript);
  EXPECT_NE(session.err.find("status 0"), std::string::npos) << session.err;
}

}  // namespace
}  // namespace keldrun
