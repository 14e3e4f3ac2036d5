// SPDX-License-Identifier: MIT
// End-to-end runs of the call-sign look-up through the built door, on databases made with
// keldrun-admin build: full displays, absent call signs, the end of the file, rejected text,
// cross-references and their limit, and the failure paths that keep the stored state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"
#include "door_test.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::RunResult;
using testing::state_file_bytes;

struct Person {
  std::string call, last, first, initial, street, city, state, zip, cls = "E";
};

std::string record_line(const Person& p) {
  return p.call + "|" + p.cls + "|" + p.last + "|" + p.first + "|" + p.initial + "|" + p.street +
         "|" + p.city + "|" + p.state + "|" + p.zip + "||||||";
}

// The typed call sign as the displays show it: letters and digits, blank-filled to six.
std::string compact(const std::string& call) {
  return (call + "      ").substr(0, 6);
}

std::string full_display(const Person& p, const std::string& white_pages = "<37>\n") {
  std::string zip = p.zip.size() == 6 ? p.zip.substr(0, 3) + " " + p.zip.substr(3) : p.zip;
  return std::string("\n").append(compact(p.call)) + "   " + p.cls + "\n" + p.first + " " +
         p.initial + " " + p.last + "\n" + p.street + "\n" + p.city + ", " + p.state + "    " +
         zip + "\n" + white_pages;
}

class CallsignLookup : public testing::DoorTest {
 protected:
  // One run at the call-sign prompt with the typed words.
  RunResult type(const std::vector<std::string>& words) {
    SessionState state;
    state.menu_state = MENU_CALLSIGN;
    stored_ = state_file_bytes(state);
    door_.set_state_bytes(stored_);
    return door_.type(words);
  }

  std::string stored_;  // the state file each run starts from
};

const Person kAw{"W1AW", "HIRAM", "PERCY", "M", "225 MAIN ST", "NEWINGTON", "CT", "06111"};
const Person kVe{"VE3ABC", "TREMBLAY", "MARIE", "", "1 RUE KING", "OTTAWA", "ON", "K1A0B1"};
const Person kK2{"K2XYZ", "DOE", "JOHN", "Q", "9 ELM ST", "ALBANY", "NY", "12201"};
const Person kQ{"Q1A", "SHORT", "AL", "B", "1 A ST", "CITY", "ST", "00001"};

TEST_F(CallsignLookup, ShowsTheRecordInFullAndPromptsAgain) {
  build({record_line(kAw), record_line(kVe), record_line(kK2)});
  struct Case {
    std::vector<std::string> words;
    const Person* shown;
  } cases[] = {{{"W1AW"}, &kAw},       {{"w1aw"}, &kAw},      {{"VE3ABC"}, &kVe},
               {{"K2XYZ"}, &kK2},      {{"VE3ABCDEF"}, &kVe}, {{"K2XYZ/P"}, &kK2},
               {{"VE3ABC", "X"}, &kVe}};
  for (const Case& c : cases) {
    RunResult r = type(c.words);
    EXPECT_EQ(r.out, full_display(*c.shown) + "<5>\n") << c.words[0];
    EXPECT_EQ(r.status, 1);
    // Bytes 2 and 3 carry the tag of the directory generation the run read, the one the
    // build remembers first in its lock file; the rest as before.
    std::string stored = door_.state_bytes();
    ASSERT_EQ(stored.size(), 98u);
    EXPECT_NE(stored.substr(2, 2), std::string(2, '\0'));
    SessionState after;
    after.menu_state = MENU_CALLSIGN;
    std::string expected = state_file_bytes(after);
    expected.replace(2, 2, door_.read_file("db.keldrun-lock").substr(0, 2));
    EXPECT_EQ(stored, expected);
  }
}

TEST_F(CallsignLookup, WhitePagesLineClosesTheDisplay) {
  build({record_line(kAw), record_line(kVe)});
  door_.write_file("wp.txt", "W1AW|ARRL headquarters station\n");
  RunResult wp = door_.admin({"whitepages", door_.path("wp.txt"), door_.path("host")});
  ASSERT_EQ(wp.status, 0) << wp.err;
  EXPECT_EQ(type({"W1AW"}).out, full_display(kAw, "L18 ARRL headquarters station\n") + "<5>\n");
  EXPECT_EQ(type({"VE3ABC"}).out, full_display(kVe) + "<5>\n");
}

TEST_F(CallsignLookup, AbsentCallSignsAndRejectedText) {
  build({record_line(kAw), record_line(kVe), record_line(kK2)});
  struct Case {
    const char* typed;
    const char* out;
    bool searched;  // the database was read, so the state holds its generation's tag
  } cases[] = {
      {"W1AX", "<30>\n<5>\n", true},    // a later call sign follows
      {"K1AW", "<30>\n<5>\n", true},    // same digit and suffix, another prefix
      {"W1A B", "<30>\n<5>\n", true},   // the blank stays in the suffix
      {"Z9ZZZ", "<30>\n<5>\n", true},   // sorts after the last line: absent all the same
      {"ZZ9ZZZ", "<30>\n<5>\n", true},  //
      {"1234", "<5>\n", false},         // rejected text prints nothing
      {"WAB1C", "<5>\n", false},        //
      {"W1AB/P", "<5>\n", false},       // the slash falls on the last key position
      {"HELP", "<5>\n", false},         //
  };
  for (const Case& c : cases) {
    RunResult r = type({c.typed});
    EXPECT_EQ(r.out, c.out) << c.typed;
    EXPECT_EQ(r.status, 1) << c.typed;
    // Bytes 2 and 3 carry the tag of the generation read (the build's newest, first in its
    // lock file), when a database was read at all.
    std::string stored = door_.state_bytes();
    ASSERT_EQ(stored.size(), 98u);
    SessionState after;
    after.menu_state = MENU_CALLSIGN;
    std::string expected = state_file_bytes(after);
    if (c.searched) expected.replace(2, 2, door_.read_file("db.keldrun-lock").substr(0, 2));
    EXPECT_EQ(stored, expected) << c.typed;
  }
}

TEST_F(CallsignLookup, FollowsCrossReferences) {
  build({record_line(kAw), record_line(kK2), record_line(kQ), "WA1XYZ|:|W1AW", "N1AB|:|WA1XYZ",
         "N2AB|:|Q1A", "N3AB|:|N0NE", "N4AB|:|ZZ9ZZZ"});
  EXPECT_EQ(type({"WA1XYZ"}).out, "<31>\n" + full_display(kAw) + "<5>\n");
  // a cross-reference to a cross-reference
  EXPECT_EQ(type({"N1AB"}).out, "<31>\n<31>\n" + full_display(kAw) + "<5>\n");
  // the target may be the short shape that the menu never passes itself
  EXPECT_EQ(type({"N2AB"}).out, "<31>\n" + full_display(kQ) + "<5>\n");
  // a target that is not in the database, also one that sorts after its last line
  EXPECT_EQ(type({"N3AB"}).out, "<31>\n<30>\n<5>\n");
  RunResult r = type({"N4AB"});
  EXPECT_EQ(r.out, "<31>\n<30>\n<5>\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(CallsignLookup, FollowsAtMostTenCrossReferences) {
  // A1AC -> A1AD -> ... -> A1AL each refers to the next; the last one refers to W1AW.
  std::vector<std::string> lines = {record_line(kAw)};
  auto call = [](int i) { return std::string("A1A") + static_cast<char>('A' + i); };
  for (int i = 2; i < 12; ++i) {
    lines.push_back(call(i) + "|:|" + (i + 1 < 12 ? call(i + 1) : std::string("W1AW")));
  }
  build(lines);
  // The builder refuses a cross-reference to itself and a chain longer than the door
  // follows; lines that reached a directory all the same (an old or hand-edited file) are
  // put there by hand, with keys that sort last: Z9ZY is eleven references from W1AW.
  door_.write_file("db/tarvo1.dat", door_.read_file("db/tarvo1.dat") + "B 1LP |:|B1LP\r\n" +
                                        "Z 9ZY |:|" + call(2) + "\r\n");

  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "<31>\n";
  // Ten references followed reach W1AW from A1AC (A1AC..A1AL is ten hops).
  EXPECT_EQ(type({call(2)}).out, ten + full_display(kAw) + "<5>\n");
  // From Z9ZY the eleventh cross-reference line ends the look-up with message 30.
  EXPECT_EQ(type({"Z9ZY"}).out, ten + "<30>\n<5>\n");
  // A reference to itself ends too, instead of running forever.
  RunResult loop = type({"B1LP"});
  EXPECT_EQ(loop.out, ten + "<30>\n<5>\n");
  EXPECT_EQ(loop.status, 1);
}

TEST_F(CallsignLookup, MissingFilesEndTheRunAndKeepTheState) {
  build({record_line(kAw)});
  door_.remove("db/tarvo1x.dat");
  RunResult r = type({"W1AW"});
  EXPECT_EQ(r.out, door_.path("db/tarvo1x.dat") + " <29>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored_);

  door_.remove("db/tarvo1.dat");
  r = type({"W1AW"});
  EXPECT_EQ(r.out, door_.path("db/tarvo1.dat") + " <29>\n<27>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored_);
}

}  // namespace
}  // namespace keldrun
