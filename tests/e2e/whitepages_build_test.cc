// SPDX-License-Identifier: MIT
// keldrun-admin whitepages: the index and record files in the host's wp directory, found by
// the door's white-pages search for every call sign; bad lines are refused.
#include <gtest/gtest.h>

#include <string>

#include "display/white_pages.h"
#include "door_fixture.h"
#include "session/door_run.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Runs the real admin tool in temporary installations and judges it by exit status, messages and
// the bytes it leaves, then looks call signs up with the door's own search, so that writer and
// reader must agree on one format. Lines of call sign, bar and text become a data file in input
// order and an index sorted by call sign, whose entries carry the record's position. A lookup
// needs a successful tool run before it.
TEST(WhitePagesBuild, FilesHoldSortedEntriesAndRecordsInInputOrder) {
  DoorFixture door;
  // The fixture has already made host/wp; without it the tool has to create the directory itself.
  door.remove("host/wp");
  // Five lines give four entries: the empty one is skipped, either line end is accepted, w1aw is
  // raised to upper case and the blanks in "Q 1ZZ " are dropped. The first bar splits, leaving x|y
  // as text, and K7A may have no text.
  door.write_file("wp.txt", "w1aw|ARRL headquarters\r\nVE3ABC|Toronto club\n\nQ 1ZZ |x|y\nK7A|\n");
  testing::RunResult run = door.admin({"whitepages", "wp.txt", "host"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "wrote host/wp: 4 white-pages entries\n");
  std::string records = door.read_file("host/wp/VOXA_WP.DAT");
  // A record is 194 bytes, 32 for the call sign and 162 for the text, both zero-filled, so record
  // 2 starts at byte 388.
  ASSERT_EQ(records.size(), 4u * 194);
  EXPECT_EQ(records.substr(0, 32), "W1AW" + std::string(28, '\0'));
  EXPECT_EQ(records.substr(32, 162), "ARRL headquarters" + std::string(145, '\0'));
  EXPECT_EQ(records.substr(2 * 194, 5), std::string("Q1ZZ\0", 5));
  EXPECT_EQ(records.substr(2 * 194 + 32, 4), std::string("x|y\0", 4));
  std::string index = door.read_file("host/wp/VOXA_WP.NDX");
  // An index entry is 11 bytes: seven for the zero-filled call sign, then the record number in
  // four, lowest byte first.
  ASSERT_EQ(index.size(), 4u * 11);
  // K7A (record 3), Q1ZZ (2), VE3ABC (1), W1AW (0).
  EXPECT_EQ(index.substr(0, 11), std::string("K7A\0\0\0\0\3\0\0\0", 11));
  EXPECT_EQ(index.substr(11, 11), std::string("Q1ZZ\0\0\0\2\0\0\0", 11));
  EXPECT_EQ(index.substr(22, 11), std::string("VE3ABC\0\1\0\0\0", 11));
  EXPECT_EQ(index.substr(33, 11), std::string("W1AW\0\0\0\0\0\0\0", 11));
  std::string dir = door.path("host/wp");
  DoorRun door_run;
  EXPECT_EQ(find_white_pages_entry(door_run, dir.c_str(), "VE3ABC"), 1);
  EXPECT_EQ(find_white_pages_entry(door_run, dir.c_str(), "K7A"), 3);
  EXPECT_EQ(find_white_pages_entry(door_run, dir.c_str(), "W1AX"), -1);
}

TEST(WhitePagesBuild, MissingHostDirectoryIsCreatedAFileInItsPlaceRefused) {
  DoorFixture door;
  door.write_file("wp.txt", "W1AW|one\n");
  testing::RunResult run = door.admin({"whitepages", "wp.txt", "new/board"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "wrote new/board/wp: 1 white-pages entry\n");
  std::string dir = door.path("new/board/wp");
  DoorRun door_run;
  EXPECT_EQ(find_white_pages_entry(door_run, dir.c_str(), "W1AW"), 0);
  door.write_file("plain", "x");
  run = door.admin({"whitepages", "wp.txt", "plain"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keldrun-admin whitepages: plain: not a directory\n");
}

TEST(WhitePagesBuild, EveryCallOfALargerFileIsFound) {
  DoorFixture door;
  std::string text;
  std::vector<std::string> calls;
  for (int i = 0; i < 2000; ++i) {
    // The first three characters differ for every i below 6760, so no call is refused as a
    // duplicate; i = 1999 gives X6HE.
    std::string call = std::string(1, static_cast<char>('A' + i % 26)) +
                       std::to_string(i / 26 % 10) + static_cast<char>('A' + i / 260 % 26) +
                       static_cast<char>('A' + i % 7);
    calls.push_back(call);
    text += call + "|line " + std::to_string(i) + "\n";
  }
  door.write_file("wp.txt", text);
  ASSERT_EQ(door.admin({"whitepages", "wp.txt", "host"}).status, 0);
  std::string dir = door.path("host/wp");
  DoorRun door_run;
  for (size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(find_white_pages_entry(door_run, dir.c_str(), calls[i].c_str()),
              static_cast<int32_t>(i))
        << calls[i];
  }
}

TEST(WhitePagesBuild, BadLinesAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string line;
    std::string reason;
  } cases[] = {
      {"W1AW ARRL", "no \"|\" between call sign and text"},
      {"W1AW/P|ARRL", "\"W1AW/P\" is not a call sign"},
      {"W1AW|" + std::string(162, 'x'), "text longer than 161 characters (162)"},
      {"W1AW|a\tb", "control byte at column 7"},
      {"VE3ABC|again", "call sign VE3ABC already on line 1"},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    door.write_file("wp.txt", "VE3ABC|one\n" + c.line + "\n");
    testing::RunResult run = door.admin({"whitepages", "wp.txt", "host"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "wp.txt:2: " + c.reason +
                           "\nkeldrun-admin whitepages: 1 bad line in wp.txt; nothing written\n");
    // One bad line also keeps the valid first line from being written.
    EXPECT_FALSE(door.exists("host/wp/VOXA_WP.NDX"));
    EXPECT_FALSE(door.exists("host/wp/VOXA_WP.DAT"));
  }
  DoorFixture door;
  EXPECT_EQ(door.admin({"whitepages", "wp.txt"}).status, 2);
  EXPECT_EQ(door.admin({"whitepages", "--help"}).status, 0);
}

}  // namespace
}  // namespace keldrun
