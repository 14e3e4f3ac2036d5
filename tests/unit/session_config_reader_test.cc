// SPDX-License-Identifier: MIT
// The configuration readers shared by the door and doctor: whole lines however long, the
// program configuration's counted lines and language list, the host configuration's counted
// lines, and INF.SYS records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "scratch_dir_test.h"
#include "session/config_lines.h"
#include "session/host_config.h"
#include "session/program_config_reader.h"

namespace keldrun {
namespace {

// Writes a small configuration or user file to the scratch directory and reads it back through the
// readers under test. Each test calls open once and hands the shared file_ to its reader. The line
// tests tell apart two numbers: a line's place in the file, and its place among the lines that
// count, which is what gives a line its meaning. The last test reads fixed-size binary records by
// number instead.
class ConfigReaders : public testing::ScratchDirTest {
 protected:
  // A check that returns at once, such as ASSERT_TRUE, cannot be used in a function with a return
  // value, so a failed open is only reported and the test goes on.
  platform::File& open(const std::string& content, platform::FileMode mode) {
    EXPECT_TRUE(platform::file_open_read(file_, write("config", content).c_str(), mode));
    return file_;
  }
  // Belongs to the fixture, so the reference from open stays valid until the test ends.
  platform::File file_;
};

TEST_F(ConfigReaders, LinesAreReadWholeHoweverLong) {
  platform::File& file =
      open("short\r\n" + std::string(300, 'a') + "\r\n" + std::string(255, 'b') + "\r\n" + "last",
           platform::FileMode::kText);
  ConfigLine line;
  // The length is that of the whole line without its CR LF, even when the text is cut at 255
  // characters. 255 is the last length that fits: 300 is cut short, 255 is not.
  struct {
    std::string text;
    int32_t length;
    bool cut_short;
  } expected[] = {
      {"short", 5, false},
      {std::string(255, 'a'), 300, true},
      {std::string(255, 'b'), 255, false},
      {"last", 4, false},
  };
  int number = 0;
  for (const auto& e : expected) {
    ASSERT_TRUE(read_config_line(file, line));
    // The rest of a cut line is passed over rather than returned as another line, so the numbers
    // still match the file: the line of b's is number 3.
    EXPECT_EQ(line.number, ++number);
    EXPECT_EQ(line.text, e.text);
    EXPECT_EQ(line.length, e.length);
    EXPECT_EQ(line.cut_short, e.cut_short) << number;
  }
  EXPECT_FALSE(read_config_line(file, line));
}

TEST_F(ConfigReaders, ProgramConfigurationCountsLinesThatHoldAValue) {
  platform::File& file = open("; " + std::string(98, 'c') +
                                  "\r\n"                 // a 100-character comment
                                  "\t; after a tab\r\n"  // a comment after a tab
                                  " \t \r\n"             // white space only
                                  "\r\n"                 //
                                  "\tC:\\HOST\\HOST.CFG\t; the host's file\r\n"  // value 1
                                  "  C:\\STATE\\\r\n"  // value 2 keeps its blanks
                                  "C:\\DB\\ # " +
                                  std::string(300, 'd') +
                                  "\r\n"    // value 3, a 312-character line
                                  "20\r\n"  // value 4
                                  "  ENGLISH.CAT   ; the default\r\n"  // list: leading blanks go
                                  "#\r\n"
                                  "\tSPANISH.CAT\r\n",
                              platform::FileMode::kText);
  // The value's place decides how it is trimmed: value 2 keeps its leading blanks, while
  // ENGLISH.CAT, the fifth and first of the language list, loses them.
  ProgramConfigReader reader(file);
  std::vector<std::string> counted;
  std::vector<int> numbers;
  while (reader.next_counted_line()) {
    EXPECT_EQ(reader.counted(), static_cast<int>(counted.size()) + 1);
    counted.emplace_back(reader.value());
    numbers.push_back(reader.line().number);
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"C:\\HOST\\HOST.CFG", "  C:\\STATE\\", "C:\\DB\\",
                                               "20", "ENGLISH.CAT", "SPANISH.CAT"}));
  // Numbers are places in the file, so 1 to 4 and 10, which hold no value, are missing.
  EXPECT_EQ(numbers, (std::vector<int>{5, 6, 7, 8, 9, 11}));

  // Every line, counted or not, read again from the start.
  ProgramConfigReader again(file);
  int lines = 0;
  while (again.next_line()) {
    ++lines;
    EXPECT_EQ(again.line().cut_short, again.line().number == 7) << again.line().number;
    if (again.line().number <= 4) {
      EXPECT_EQ(again.counted(), 0) << again.line().number;
    }
  }
  EXPECT_EQ(lines, 11);
}

TEST_F(ConfigReaders, HostConfigurationCountsEveryLineButHashLines) {
  platform::File& file =
      open("# not counted\r\n" + std::string(400, 'z') + "\r\n; counted\r\n\r\nBoard ; comment\r\n",
           platform::FileMode::kText);
  HostConfigReader reader(file);
  std::vector<int> counts;
  std::vector<std::string> values;
  while (reader.next_line()) {
    counts.push_back(reader.counted());
    values.emplace_back(reader.value());
  }
  // The hash line is returned with the count still at 0. The semicolon line and the empty one each
  // take a number, so adding or removing one shifts the meaning of all lines after it.
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4}));
  // A host value holds at most 254 characters, one fewer than the text of a ConfigLine.
  EXPECT_EQ(values[1], std::string(254, 'z'));
  EXPECT_EQ(values[4], "Board ");  // host lines keep their blanks
  EXPECT_EQ(reader.counted_lines(), 4);
}

TEST_F(ConfigReaders, UserRecordsByNumber) {
  // Two records of 360 bytes. The call sign starts at byte 0 of a record, the language is byte 93
  // and the name starts at byte 139.
  std::string users(720, '\0');
  users.replace(0, 6, "QX1ZZA");
  users[93] = 2;
  users.replace(139, 12, "Twelve chars");
  users.replace(360, 5, "QX2AB");
  users[360 + 93] = static_cast<char>(200);
  // The five extra bytes begin a third record without completing it, so record 2 must count as
  // missing.
  platform::File& file = open(users + "short", platform::FileMode::kBinary);
  UserRecordTexts texts;
  ASSERT_TRUE(read_user_record(file, 0, texts));
  EXPECT_STREQ(texts.call_sign, "QX1ZZA");
  EXPECT_STREQ(texts.name, "Twelve chars");
  EXPECT_EQ(texts.language, 2);
  ASSERT_TRUE(read_user_record(file, 1, texts));
  EXPECT_STREQ(texts.call_sign, "QX2AB");
  // The language byte is read as signed: 200 - 256 = -56.
  EXPECT_EQ(texts.language, -56);
  for (int64_t missing : {int64_t{2}, int64_t{-1}, int64_t{1} << 40}) {
    EXPECT_FALSE(read_user_record(file, missing, texts)) << missing;
    // texts still held QX2AB from the last good read, so a failed read has to clear it and not
    // leave another user's call sign behind.
    EXPECT_STREQ(texts.call_sign, "");
  }
}

}  // namespace
}  // namespace keldrun
