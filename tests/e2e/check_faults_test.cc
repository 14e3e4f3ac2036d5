// SPDX-License-Identifier: MIT
// check finds planted faults: lines out of order, an index of another database or another
// build, a line of 256 bytes, LF line ends, a damaged index entry.
#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Makes `count` records in the build's input format, the same ones on each call. Two letters and a
// digit count up through `i`: 0 gives AA0AB, 27 gives BB0AB and 700 gives YA1AB, so call signs
// repeat only from record 6760 on. Last names, cities and ZIP codes repeat much sooner, which
// gives the other sort orders many equal keys.
std::string records(int count) {
  std::string text;
  const char* last[] = {"SMITH", "JONES", "VAN DYKE", "BROWN"};
  for (int i = 0; i < count; ++i) {
    std::string call = std::string(1, static_cast<char>('A' + i % 26)) +
                       static_cast<char>('A' + i / 26 % 26) + std::to_string(i / 676 % 10) + "AB";
    // The first name carries `i` itself, so people who share a last name still differ. Among 800
    // records each last name occurs 200 times.
    text += call + "|E|" + last[i % 4] + "|N" + std::to_string(i) + "|Q|1 ELM ST|CITY" +
            std::to_string(i % 9) + "|TX|" + std::to_string(10000 + i % 50) + "||||||\n";
  }
  return text;
}

// gtest makes a new fixture object for each test, so each one starts from a directory built and
// checked anew, and the damage done by one test is not carried into the next.
class CheckFaults : public ::testing::Test {
 protected:
  // The clean check comes before any damage: it shows that a problem found later comes from what
  // the test changed. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    door.write_file("records.txt", records(800));
    // Small blocks give 800 lines enough index entries for the test that overwrites entries 1 to
    // 3.
    ASSERT_EQ(door.admin({"build", "--block-size", "1024", "records.txt", "db"}).status, 0);
    testing::RunResult clean = door.admin({"check", "db"});
    ASSERT_EQ(clean.status, 0) << clean.out;
    ASSERT_EQ(clean.out,
              "db/tarvo1.dat: 800 lines, ok\ndb/tarvo2.dat: 800 lines, ok\n"
              "db/tarvo3.dat: 800 lines, ok\ndb/tarvo4.dat: 800 lines, ok\n"
              "checked 3200 lines in 4 databases: no problems\n");
  }
  // Offset of the start of line `number` (from 1) of a database file.
  size_t line_start(const std::string& text, int number) {
    size_t at = 0;
    for (int i = 1; i < number; ++i) at = text.find("\r\n", at) + 2;
    return at;
  }
  DoorFixture door;
};

TEST_F(CheckFaults, LinesOutOfOrder) {
  std::string text = door.read_file("db/tarvo2.dat");
  size_t third = line_start(text, 3), fourth = line_start(text, 4), fifth = line_start(text, 5);
  std::string a = text.substr(third, fourth - third), b = text.substr(fourth, fifth - fourth);
  door.write_file("db/tarvo2.dat", text.substr(0, third) + b + a + text.substr(fifth));
  // Names are "BROWN|N..." first; swapping two BROWN lines breaks only the first-name order.
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  // The fault is reported at the second line of the swapped pair. That line now starts after `b`,
  // so its offset is `third + b.size()`, which differs from `fourth` when the two lines differ in
  // length.
  EXPECT_NE(run.out.find("db/tarvo2.dat:4: offset " + std::to_string(third + b.size()) +
                         ": out of order: sorts before line 3 in name order\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("db/tarvo2.dat: the door's searches were not tried"), std::string::npos);
  // A fault in one database does not keep the others from being checked and reported as sound.
  EXPECT_NE(run.out.find("db/tarvo1.dat: 800 lines, ok\n"), std::string::npos);
}

TEST_F(CheckFaults, ProblemsInFileOrderThenTheSkippedSearchesThenTheTotal) {
  // One index and two lines of the name database damaged.
  std::string text = door.read_file("db/tarvo2.dat");
  size_t third = line_start(text, 3), fourth = line_start(text, 4), fifth = line_start(text, 5);
  std::string a = text.substr(third, fourth - third), b = text.substr(fourth, fifth - fourth);
  std::string changed = text.substr(0, third) + b + a + text.substr(fifth);
  size_t twentieth = line_start(changed, 20);
  changed.erase(line_start(changed, 21) - 2, 1);  // line 20 ends in LF only
  door.write_file("db/tarvo2.dat", changed);
  door.write_file("db/tarvo2x.dat", door.read_file("db/tarvo3x.dat"));
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  const std::string expected_tail = "db/tarvo2.dat:4: offset " + std::to_string(third + b.size()) +
                                    ": out of order: sorts before line 3 in name order\n"
                                    "db/tarvo2.dat:20: offset " +
                                    std::to_string(twentieth) +
                                    ": line ends in LF without CR\n"
                                    "db/tarvo2x.dat: the index of tarvo3.dat, not of tarvo2.dat\n";
  // The expected lines are searched for as one string, so a further message between them would
  // fail the test as well as a wrong order.
  size_t problems_at = run.out.find(expected_tail);
  ASSERT_NE(problems_at, std::string::npos) << run.out;
  size_t note_at = run.out.find(
      "db/tarvo2.dat: the door's searches were not tried because of the problems above\n");
  ASSERT_NE(note_at, std::string::npos) << run.out;
  // The note may start no earlier than the first byte after the problem lines.
  EXPECT_GT(note_at, problems_at + expected_tail.size() - 1) << run.out;
  // The total closes the output: lines of every database, problems by the check that found them.
  std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
  // Each kind of damage counts once under its own check. The note about the skipped searches adds
  // nothing to the three.
  EXPECT_EQ(last,
            "checked 3200 lines in 4 databases: 3 problems: file rules 1, index 1, "
            "sort order 1\n");
}

TEST_F(CheckFaults, OneProblemIsCountedInTheSingular) {
  door.write_file("db/tarvo4x.dat", door.read_file("db/tarvo3x.dat"));
  testing::RunResult run = door.admin({"check", "--no-progress", "db"});
  EXPECT_EQ(run.status, 1);
  // The three other databases pass their searches; the fourth is not searched.
  EXPECT_NE(run.out.find("\nchecked 3200 lines in 4 databases: "), std::string::npos) << run.out;
  // The line end directly after "index 1" shows that no other check counted a problem.
  EXPECT_NE(run.out.find(" in 4 databases: 1 problem: index 1\n"), std::string::npos) << run.out;
}

TEST_F(CheckFaults, IndexOfAnotherDatabaseOrAnotherBuild) {
  door.write_file("db/tarvo4x.dat", door.read_file("db/tarvo3x.dat"));
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("db/tarvo4x.dat: the index of tarvo3.dat, not of tarvo4.dat\n"),
            std::string::npos)
      << run.out;

  std::string index = door.read_file("db/tarvo1x.dat");
  // Ten records fewer at the same block size give an index for the right database but for a file
  // of another size, so the database name alone cannot expose it. The index of the fourth database
  // is still the wrong one here, hence the searches for single messages.
  door.write_file("records.txt", records(790));
  ASSERT_EQ(door.admin({"build", "--block-size", "1024", "records.txt", "other"}).status, 0);
  door.write_file("db/tarvo1x.dat", door.read_file("other/tarvo1x.dat"));
  run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("db/tarvo1x.dat: built for a database of "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the index does not belong to it"), std::string::npos) << run.out;
}

TEST_F(CheckFaults, LongLineAndLineEnds) {
  std::string text = door.read_file("db/tarvo3.dat");
  size_t second = line_start(text, 2), third = line_start(text, 3);
  // The length leaves out the CR LF, which is added again after the padding.
  std::string line = text.substr(second, third - second - 2);
  // The padded text has 254 bytes, and its CR LF brings it to 256, the shortest length that breaks
  // the rule.
  std::string longer = line + std::string(256 - line.size() - 2, 'X');  // 256 with its CR LF
  std::string changed = text.substr(0, second) + longer + "\r\n" + text.substr(third);
  size_t tenth = line_start(changed, 10);
  changed.erase(line_start(changed, 11) - 2, 1);  // line 10 ends in LF only
  // The added bytes have no CR LF, which plants the third fault, at the very end of the file.
  door.write_file("db/tarvo3.dat", changed + "TAIL");
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.out.find("db/tarvo3.dat:2: offset " + std::to_string(second) +
                   ": line of 256 bytes; with its line end a line must be shorter than 256\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("db/tarvo3.dat:10: offset " + std::to_string(tenth) +
                         ": line ends in LF without CR\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("db/tarvo3.dat:802: offset "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the last line has no line end (CR LF)"), std::string::npos);
}

// A database whose every line lost its CR (copied as text) is one problem naming the cause,
// not one a line, and nothing is said about its index or searches but that they were skipped.
TEST_F(CheckFaults, UnixLineEndsAreOneProblem) {
  std::string text = door.read_file("db/tarvo2.dat");
  std::string unix_text;
  for (char c : text) {
    if (c != '\r') unix_text += c;
  }
  door.write_file("db/tarvo2.dat", unix_text);
  testing::RunResult run = door.admin({"check", "--no-progress", "db"});
  EXPECT_EQ(run.status, 1);
  // The whole output is compared, so an extra message about the index or a single line would fail.
  // The lines still count towards the 3200 although they end in LF alone.
  EXPECT_EQ(run.out,
            "db/tarvo1.dat: 800 lines, ok\n"
            "db/tarvo2.dat: every line ends in LF without CR: the file has Unix line ends, as "
            "when it is copied as text, while the door reads CR LF lines and counts two bytes a "
            "line end; copy it again as binary, convert it back with unix2dos, or build the "
            "directory again\n"
            "db/tarvo2.dat: the door's searches were not tried because of the problems above\n"
            "db/tarvo3.dat: 800 lines, ok\ndb/tarvo4.dat: 800 lines, ok\n"
            "checked 3200 lines in 4 databases: 1 problem: file rules 1\n");
}

// A Ctrl-Z with bytes after it: the door reports a read that meets it as a damaged database.
TEST_F(CheckFaults, ControlZWithBytesAfterIt) {
  std::string text = door.read_file("db/tarvo3.dat");
  const size_t fifth = line_start(text, 5);
  // One byte is overwritten and none added, so all offsets stay as they were. Columns count from
  // 1, so index 3 in the line is column 4.
  text[fifth + 3] = '\x1A';
  door.write_file("db/tarvo3.dat", text);
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("db/tarvo3.dat:5: offset " + std::to_string(fifth) +
                         ": Ctrl-Z at column 4 with bytes after it; the door reports a read that "
                         "meets it as a damaged database\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("db/tarvo3.dat: the door's searches were not tried"), std::string::npos);
}

TEST_F(CheckFaults, IndexEntryBelowItsBlock) {
  std::string index = door.read_file("db/tarvo1x.dat");
  // Entry 3 (4 bytes at 14 + 3 * 4) set to the lowest key: still ascending, but the search
  // for keys in block 2 would start a block too late.
  index.replace(14 + 3 * 4, 4, std::string(4, '\0'));
  // Entries 1 and 2 get the same key as entry 3, since a higher key before it would be a fault of
  // order instead. Each replacement keeps the index's length.
  index.replace(14 + 1 * 4, 4, std::string(4, '\0'));
  index.replace(14 + 2 * 4, 4, std::string(4, '\0'));
  door.write_file("db/tarvo1x.dat", index);
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  // The first of the three changed entries is named: entry 1 lies at 14 + 1 * 4 = 18.
  EXPECT_NE(run.out.find("db/tarvo1x.dat: offset 18: entry 1 \"\\x00\\x00\\x00\\x00\" is below "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("searches would miss records there"), std::string::npos);
}

TEST_F(CheckFaults, MissingFilesAndUsage) {
  door.remove("db/tarvo2x.dat");
  testing::RunResult run = door.admin({"check", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("db/tarvo2x.dat: cannot be opened: No such file or directory\n"),
            std::string::npos)
      << run.out;
  // Status 2 marks a wrong command line, here no directory and then two, while status 1 means that
  // the check ran and found problems.
  EXPECT_EQ(door.admin({"check"}).status, 2);
  EXPECT_EQ(door.admin({"check", "a", "b"}).status, 2);
  testing::RunResult help = door.admin({"check", "--help"});
  EXPECT_EQ(help.status, 0);
  // With a start position of 0, `rfind` can match only at the beginning, so the help has to open
  // with this usage line.
  EXPECT_EQ(help.out.rfind("usage: keldrun-admin check [--no-progress] DIR\n", 0), 0u);
}

}  // namespace
}  // namespace keldrun
