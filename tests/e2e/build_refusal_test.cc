// SPDX-License-Identifier: MIT
// The builder refuses bad input with file, line and reason and leaves the directory as it was;
// with --rejects it builds the good lines and writes the bad ones aside; usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Runs the build command against small records files and compares the exit status, both output
// streams and the files left behind. Status 0 means built, 1 refused input or path, and 2 a
// command line that is itself wrong. The refusal tests first make a good build where they need
// one, so that a later failure has something it could damage. Tests share no state but kGood, a
// record of exactly 15 fields whose closing newline lets it be joined to other lines. Messages are
// mostly matched word for word, so rewording one in the builder means changing it here too.
const std::string kGood = "W1AW|A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||||||\n";

// The names and bytes of every file in a directory.
std::string listing(const DoorFixture& door, const std::string& dir) {
  // Names and contents go into one string, so a changed byte, a missing file and a leftover
  // temporary file each make two listings differ.
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(door.path(dir))) {
    std::string name = entry.path().filename().string();
    text += name + "=" + door.read_file(dir + "/" + name) + "\n";
  }
  return text;
}

TEST(BuildRefusal, BadLinesNameFileLineAndReasonAndNothingIsWritten) {
  // Has the right 15 fields, so only its length can stop it at this point: 9 + 200 + 8 + 40 + 22 =
  // 279 characters, against a limit of 253.
  std::string long_line = "VE3ABC|A|" + std::string(200, 'X') + "|JANE|Q|" + std::string(40, 'S') +
                          "|NEWTON|CT|06111||||||";
  // Columns count from 1: after the nine characters of "W1AW|A|DO" the offending byte stands at
  // column 10. The 0x1F literal is split before the E because a hex escape would otherwise take
  // that letter as another digit.
  struct Case {
    std::string line;
    std::string reason;
  } cases[] = {
      {"W1AW|A|DOE", "too few fields (3; a record has 15, a cross-reference 3)"},
      {kGood.substr(0, kGood.size() - 1) + "|X",
       "too many fields (16; a record has 15, a cross-reference 3)"},
      {long_line, "record longer than 253 characters (" + std::to_string(long_line.size()) + ")"},
      {"W1/AW|A|DOE|JANE|Q|1|NEWTON|CT|06111||||||", "field 0 \"W1/AW\" is not a call sign"},
      {"W1AW|A|DOE|JANE|Q|1|NEWTON|C|06111||||||",
       "state code \"C\" (field 7) is not two characters"},
      {std::string("W1AW|A|DO\0E|JANE|Q|1|NEWTON|CT|06111||||||", 43), "NUL byte at column 10"},
      {"W1AW|A|DO\rE|JANE|Q|1|NEWTON|CT|06111||||||", "CR byte inside the line at column 10"},
      {"W1AW|A|DO\x1F"
       "E|JANE|Q|1|NEWTON|CT|06111||||||",
       "control byte 0x1F at column 10"},
      {"K1ABC|:|12", "cross-reference target \"12\" is not a call sign"},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    door.write_file("records.txt", kGood + kGood);
    ASSERT_EQ(door.admin({"build", "records.txt", "db"}).status, 0);
    std::string before = listing(door, "db");
    door.write_file("records.txt", kGood + c.line + "\n" + kGood);
    testing::RunResult run = door.admin({"build", "records.txt", "db"});
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_EQ(run.out, "");
    // Compared whole, so a line yields a single reason even when it breaks several rules.
    EXPECT_EQ(run.err, "records.txt:2: " + c.reason +
                           "\nkeldrun-admin build: 1 bad line in records.txt; nothing written "
                           "(--rejects FILE builds from the good lines)\n");
    EXPECT_EQ(listing(door, "db"), before) << "the previous build stays, no temporary files";
    // A directory that did not exist is not left behind either.
    EXPECT_EQ(door.admin({"build", "records.txt", "fresh"}).status, 1);
    EXPECT_FALSE(door.exists("fresh"));
  }
}

// A Ctrl-Z ends a DOS text: with bytes after it the file is refused whole, also when bad lines
// may be set aside. As the file's last byte it is a bad line like any control byte.
TEST(BuildRefusal, ControlZWithBytesAfterItRefusesTheWholeFile) {
  // The second case has only CR LF after the Ctrl-Z, which shows that a bare line end already
  // counts as bytes after it.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {kGood + "W1AW|A|DO\x1A" + "E|JANE|Q|1|NEWTON|CT|06111||||||\n" + kGood,
       "records.txt:2: Ctrl-Z at column 10 with bytes after it (a Ctrl-Z ends the text); "
       "nothing written"},
      {kGood + "\x1A\r\n",
       "records.txt:2: Ctrl-Z at column 1 with bytes after it (a Ctrl-Z "
       "ends the text); nothing written"},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    door.write_file("records.txt", kGood + kGood);
    ASSERT_EQ(door.admin({"build", "records.txt", "db"}).status, 0);
    const std::string before = listing(door, "db");
    door.write_file("records.txt", c.text);
    // Both forms must fail alike: --rejects neither rescues the file nor creates bad.txt.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", "records.txt", "db"},
          std::vector<std::string>{"build", "--rejects", "bad.txt", "records.txt", "db"}}) {
      testing::RunResult run = door.admin(args);
      EXPECT_EQ(run.status, 1) << c.error;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "keldrun-admin build: " + c.error + "\n");
      EXPECT_EQ(listing(door, "db"), before);
      EXPECT_FALSE(door.exists("bad.txt"));
    }
  }
  DoorFixture door;
  // No newline follows, so the Ctrl-Z is the very last byte and takes the ordinary bad-line path,
  // with its count and the hint about --rejects.
  door.write_file("records.txt", kGood + "\x1A");
  testing::RunResult run = door.admin({"build", "records.txt", "db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "records.txt:2: control byte 0x1A at column 1\nkeldrun-admin build: 1 bad "
            "line in records.txt; nothing written (--rejects FILE builds from the good "
            "lines)\n");
}

TEST(BuildRefusal, RepeatedCallSignsAreCountedInAgreeingWords) {
  DoorFixture door;
  // Takes "W1AW" from kGood and changes the other fields, so the two lines agree in the call sign
  // alone.
  std::string again =
      kGood.substr(0, kGood.find('|')) + "|E|OTHER|NAME||1 ST|CITY|TX|75001||||||\n";
  ASSERT_EQ(door.build_directory(kGood + again).status, 0);
  // Builds again from the records.txt that build_directory left, this time keeping the messages.
  testing::RunResult run = door.admin({"build", "records.txt", "db"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("keldrun-admin build: note: 1 line repeats the call sign of the line "
                         "before; "),
            std::string::npos)
      << run.err;
  // Three lines with one call sign make two repeats, since the first has no equal before it; this
  // reaches the plural wording.
  door.write_file("records.txt", kGood + again + again);
  run = door.admin({"build", "records.txt", "db"});
  EXPECT_NE(run.err.find("note: 2 lines repeat the call sign"), std::string::npos) << run.err;
}

TEST(BuildRefusal, RejectsFileTakesTheBadLinesAndTheRestIsBuilt) {
  DoorFixture door;
  door.write_file("records.txt", kGood + "BAD LINE\r\n" + "K1ABC|:|W1AW\n" + "X|Y\n");
  testing::RunResult run = door.admin({"build", "--rejects", "bad.txt", "records.txt", "db"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(door.read_file("bad.txt"), "BAD LINE\nX|Y\n");
  EXPECT_NE(run.err.find("records.txt:2: too few fields (1;"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("records.txt:4: too few fields (2;"), std::string::npos) << run.err;
  // A search from the back limited to position 0 is a prefix test. The cross-reference counts only
  // in tarvo1.dat, hence 2 lines there and 1 in the others.
  EXPECT_EQ(run.out.rfind("built db: 1 record, 1 cross-reference, 2 rejected; tarvo1.dat 2 "
                          "lines, tarvo2.dat 1 line, tarvo3.dat 1 line, tarvo4.dat 1 line, ",
                          0),
            0u)
      << run.out;
  // One-letter prefixes are padded to two characters and short calls to six. Digit and suffix sort
  // before the prefix, so 1ABC comes ahead of 1AW.
  EXPECT_EQ(door.read_file("db/tarvo1.dat"),
            "KELDRUN call-sign database tarvo1.dat, 2 lines follow\r\n"
            "K 1ABC|:|W1AW\r\n"
            "W 1AW |A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||||||\r\n");
  EXPECT_EQ(door.admin({"check", "db"}).status, 0);
}

TEST(BuildRefusal, UsageErrors) {
  DoorFixture door;
  door.write_file("records.txt", kGood);
  testing::RunResult help = door.admin({"build", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind(
          "usage: keldrun-admin build [--block-size N] [--rejects FILE] [--wait] [--allow-empty] "
          "[--no-progress] RECORDS DIR\n",
          0),
      0u);
  // 65536 is one more than the index's two-byte block size can hold. The last entry names the
  // input as its own rejects file, which would overwrite the records.
  const std::vector<std::vector<std::string>> bad = {
      {"build"},
      {"build", "records.txt"},
      {"build", "--block-size", "0", "records.txt", "db"},
      {"build", "--block-size", "65536", "records.txt", "db"},
      {"build", "--block-size", "12x", "records.txt", "db"},
      {"build", "--frobnicate", "records.txt", "db"},
      {"build", "--rejects", "records.txt", "records.txt", "db"},
  };
  for (const auto& args : bad) {
    testing::RunResult run = door.admin(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err.find("usage: keldrun-admin build"), std::string::npos);
  }
  // Shows that the refused --rejects case left its input intact.
  EXPECT_EQ(door.read_file("records.txt"), kGood);
  testing::RunResult missing = door.admin({"build", "nothere.txt", "newdb"});
  // An unreadable input gives 1, not 2, because the command line itself is well formed.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "keldrun-admin build: nothere.txt: cannot open: No such file or directory\n");
  // Refused before anything is made: no directory, and no lock file beside it.
  EXPECT_FALSE(door.exists("newdb"));
  EXPECT_FALSE(door.exists("newdb.keldrun-lock"));
  // Too many blocks for the 16-bit entry count.
  std::string many;
  // With a block size of 1 every byte is a block: 700 stored lines of 53 bytes, CR LF included,
  // give 37,100 blocks before the header is counted.
  for (int i = 0; i < 700; ++i) many += kGood;
  door.write_file("records.txt", many);
  EXPECT_EQ(door.admin({"build", "--block-size", "1", "records.txt", "db"}).status, 1);
}

// DIR is made when missing, its parent is not: a build into a missing parent says so, and
// leaves nothing behind.
TEST(BuildRefusal, MissingParentDirectoryIsNamed) {
  DoorFixture door;
  door.write_file("records.txt", kGood);
  testing::RunResult run = door.admin({"build", "records.txt", "nothere/db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keldrun-admin build: nothere/db: nothere does not exist; create it first\n");
  EXPECT_FALSE(door.exists("nothere"));
  // Here the parent exists but is an ordinary file, which must get a message of its own.
  door.write_file("plain", "x");
  run = door.admin({"build", "records.txt", "plain/db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keldrun-admin build: plain/db: plain is not a directory\n");
  // The same records build under an existing parent, so the two failures above come from the path
  // alone.
  EXPECT_EQ(door.admin({"build", "records.txt", "db"}).status, 0);
}

}  // namespace
}  // namespace keldrun
