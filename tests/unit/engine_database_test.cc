// SPDX-License-Identifier: MIT
// The line and field primitives of the databases, and the opening of a database file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door_fixture.h"
#include "engine/database.h"
#include "scratch_dir_test.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

class DatabaseFileTest : public testing::ScratchDirTest {
 protected:
  void TearDown() override {
    file_.close();
    ScratchDirTest::TearDown();
  }
  void open_text(const std::string& content) {
    std::string path = write("db.txt", content);
    ASSERT_TRUE(platform::file_open_read(file_, path.c_str(), platform::FileMode::kText));
  }
  // Reads at `offset`; the buffer is pre-filled so that a missing NUL would show.
  int32_t read_at(int32_t offset) {
    std::memset(line_, '#', sizeof line_);
    platform::file_seek(file_, offset);
    return read_line_at(line_, LINE_READ_SIZE, file_);
  }
  platform::File file_;
  char line_[LINE_READ_SIZE + 1];
};

TEST_F(DatabaseFileTest, ReadLineAtGivesTheRawOffsetOfTheNextLine) {
  std::string first(98, 'a');
  std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  open_text(first + "\r\n" + twenty + "\r\nlast\r\n");
  EXPECT_EQ(read_at(100), 122);
  EXPECT_EQ(platform::file_tell(file_), 122);
  EXPECT_EQ(std::string(line_), twenty + "\n");
  // From inside a line: the rest of it, and the start of the next line.
  EXPECT_EQ(read_at(110), 122);
  EXPECT_EQ(std::string(line_), "KLMNOPQRST\n");
  // From the CR of a line end: just the line feed.
  EXPECT_EQ(read_at(120), 122);
  EXPECT_EQ(std::string(line_), "\n");
  EXPECT_EQ(read_at(122), 128);
  EXPECT_EQ(read_at(128), -1);  // end of the file
}

// A probe that lands on the line feed of a line end (one byte past its CR) still yields the
// start of the next line, so the line compared there is a whole line.
TEST_F(DatabaseFileTest, ReadLineAtFromTheLineFeedStaysAligned) {
  open_text("abc\r\nQ 1ZZ |E|DOE\r\n");
  EXPECT_EQ(read_at(4), 5);
  EXPECT_EQ(std::string(line_), "\n");
  EXPECT_EQ(read_at(5), 19);
  EXPECT_EQ(std::string(line_), "Q 1ZZ |E|DOE\n");
}

TEST_F(DatabaseFileTest, ReadLineAtLongestLineAndLimits) {
  std::string longest(511, 'x');
  std::string too_long(512, 'y');
  open_text(longest + "\r\n" + too_long + "\r\nend\r\n");
  EXPECT_EQ(read_at(0), 513);
  EXPECT_EQ(std::strlen(line_), 512u);
  EXPECT_EQ(line_[511], '\n');
  EXPECT_EQ(read_at(513), -1);  // no line feed among the 512 bytes read
}

TEST_F(DatabaseFileTest, ReadLineAtStopsAtNulAndAtControlZ) {
  open_text(std::string("ab\0cd\r\nef\r\n\x1A", 12));
  EXPECT_EQ(read_at(0), 0);
  EXPECT_EQ(platform::file_tell(file_), 2);  // at the NUL
  EXPECT_EQ(read_at(7), 11);
  // A Ctrl-Z as the file's last byte just ends the text.
  EXPECT_EQ(read_at(11), -1);
  EXPECT_EQ(std::string(line_), "");
}

// A Ctrl-Z with bytes after it hides them from every read that meets it, while a read that
// starts past it would see them: a read that meets it is a failure, from the line it ends
// or from the Ctrl-Z itself.
TEST_F(DatabaseFileTest, ReadLineAtMeetingAControlZWithBytesAfterItFails) {
  open_text("ab\r\ncd\x1A\r\nef\r\n\x1Agh\r\n");
  EXPECT_EQ(read_at(0), 4);
  EXPECT_EQ(read_at(4), 0);   // "cd", then the Ctrl-Z before the line end
  EXPECT_EQ(read_at(6), 0);   // on the Ctrl-Z
  EXPECT_EQ(read_at(7), 9);   // past it: the line end after it
  EXPECT_EQ(read_at(9), 13);  // and the next line
  EXPECT_EQ(read_at(13), 0);  // a Ctrl-Z that begins a line with more after it
}

// Offsets count two bytes for every line end. A line that ends in a line feed alone, or holds
// a CR of its own, is one whose offsets would drift: its read fails. A read that starts on a
// line feed, or an empty line of a line feed alone, yields the true next offset.
TEST_F(DatabaseFileTest, ReadLineAtRefusesLinesThatDoNotEndInCrLf) {
  open_text("first\r\nKB2SHT|E|LF\nW1AW|E|OK\r\nK1A\rB|E\r\n\nlast\r\n");
  EXPECT_EQ(read_at(0), 7);
  EXPECT_EQ(read_at(7), 0);    // KB2SHT ends in a line feed alone
  EXPECT_EQ(read_at(10), 0);   // also when read from inside the line
  EXPECT_EQ(read_at(18), 19);  // from its line feed: the next line, which begins at 19
  EXPECT_EQ(read_at(19), 30);
  EXPECT_EQ(std::string(line_), "W1AW|E|OK\n");
  EXPECT_EQ(read_at(30), 0);   // a CR inside the line
  EXPECT_EQ(read_at(39), 40);  // an empty line of a line feed alone: no offset drifts
  EXPECT_EQ(read_at(40), 46);
  EXPECT_EQ(std::string(line_), "last\n");
}

// get_field and the one-pass LineFields give every field alike; LineFields empties the
// destination where get_field leaves it as it was.
TEST(GetField, CopiesOneFieldOrLeavesTheDestination) {
  struct Case {
    const char* line;
    int n;
    int max;
    const char* expected;  // "KEPT" when the destination stays as it was
  } cases[] = {
      {"A|B|C\n", 0, 80, "A"},
      {"A|B|C\n", 2, 80, "C"},
      {"A|B|C\n", 3, 80, "KEPT"},
      {"A||C", 1, 80, ""},
      {"A|B|\n", 2, 80, "KEPT"},
      {"A|B|", 2, 80, "KEPT"},
      {"|B\n", 0, 80, ""},
      {"123456789|x", 0, 6, "123456"},
      {"A|B\n", 1, 0, ""},
      {"\n", 0, 80, "KEPT"},
      {"", 0, 80, "KEPT"},
      {"A\n|B", 1, 80, "KEPT"},
      {"0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15\n", 14, 80, "14"},
      {"0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15\n", 15, 80, "15"},
      {"0|1|2|3|4|5|6|7|8|9|10|11|12|13|14\n", 13, 1, "1"},
      {"\xC9\xFF|\x7C\x80\n", 0, 80, "\xC9\xFF"},  // bytes above 127 lie inside a field
      {"\xC9\xFF|\x7C\x80\n", 2, 80, "\x80"},
  };
  for (const Case& c : cases) {
    char destination[81] = "KEPT";
    get_field(destination, c.line, c.n, c.max);
    EXPECT_STREQ(destination, c.expected) << c.line << " field " << c.n;
    if (c.n >= LineFields::kMaxFields) continue;  // LineFields keeps the first fifteen only
    char copied[81] = "KEPT";
    LineFields(c.line).copy(copied, c.n, c.max);
    EXPECT_STREQ(copied, std::string(c.expected) == "KEPT" ? "" : c.expected)
        << c.line << " field " << c.n;
  }
}

TEST(CutAtNewline, EndsTheTextAtItsFirstLineFeed) {
  char with[] = "ABCD\nEF\n";
  cut_at_newline(with);
  EXPECT_STREQ(with, "ABCD");
  char without[] = "ABCD";
  cut_at_newline(without);
  EXPECT_STREQ(without, "ABCD");
}

TEST_F(DatabaseFileTest, OpenDatabaseUsesTheDirectoryAsItStands) {
  write("tarvo3.dat", "x\r\n");
  std::snprintf(run_.context.database_dir, kPathRoom, "%s/", dir_.c_str());
  open_database(run_, format::Database::kZip);
  EXPECT_TRUE(platform::file_is_open(database_file(run_, format::Database::kZip)));
  EXPECT_EQ(database_file(run_, format::Database::kZip).mode(), platform::FileMode::kText);
  database_file(run_, format::Database::kZip).close();
}

TEST_F(DatabaseFileTest, MissingDatabaseIsReportedWithItsPath) {
  std::snprintf(run_.context.database_dir, kPathRoom, "%s/", dir_.c_str());
  EXPECT_EQ(fatal_output([this] { open_database(run_, format::Database::kCity); }),
            dir_ + "/tarvo4.dat <29>\n<27>\n");
}

// A path that does not fit its room of 79 characters is never cut: the whole path is
// reported as a file that cannot be opened, even when a cut path would name a file.
TEST_F(DatabaseFileTest, PathBeyondItsRoomIsAnOpenFailure) {
  std::string long_dir = dir_ + "/" + std::string(70 - dir_.size() - 2, 'd') + "/";
  ASSERT_EQ(long_dir.size(), 70u);
  std::filesystem::create_directories(long_dir);
  std::ofstream(long_dir + "tarvo1.da", std::ios::binary) << "x\r\n";
  std::snprintf(run_.context.database_dir, kPathRoom, "%s", long_dir.c_str());
  EXPECT_EQ(fatal_output([this] { open_database(run_, format::Database::kCallsign); }),
            long_dir + "tarvo1.dat <29>\n<27>\n");
}

}  // namespace
}  // namespace keldrun
