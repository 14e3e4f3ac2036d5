// SPDX-License-Identifier: MIT
// Record display formats: the full display, the three list lines, call-sign compaction and
// the conversion of stored dates, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/record_display.h"
#include "door_fixture.h"
#include "end_process_guard.h"
#include "format/calendar.h"
#include "format/call_sign.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "stdout_capture.h"

namespace keldrun {
namespace {

// Runs the display code on hand-written records and compares the captured output with spelled-out
// text, and calls the date and call-sign helpers directly. DisplayTest opens a numbered catalogue
// in a temporary directory, so captions and month names show up as labels such as "L13"; shown()
// prints one record and takes the output. The list-line tests need no fixture: printed() captures
// one print function, and its result is compared with lines built by columns() and with those of
// list_line_by_printf(), which splits the record through field_of(). The current year is passed in
// as a number.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kd-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string catalogue = dir_ + "/cat.txt";
    // The temporary stream is closed at the end of this statement, so the catalogue is complete on
    // disk before it is opened.
    std::ofstream(catalogue, std::ios::binary) << testing::numbered_catalogue();
    ASSERT_TRUE(run_.catalogue.open_file(catalogue.c_str()));
    // No white-pages files: every full display ends with message 37.
    std::snprintf(run_.context.host_dir, kPathRoom, "%s/", dir_.c_str());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string shown(const std::string& line, int year = 1994) {
    show_record_in_year(run_, (line + "\n").c_str(), year);
    return capture_.take();
  }
  std::string dir_;
  DoorRun run_{testing::fail_unexpected_end};
  // Declared last, so it is destroyed first and standard output is restored before the run is torn
  // down.
  testing::StdoutCapture capture_;
};

// Counting fields from 0, the dates are fields 10 to 12, each two digits of year and three of day
// number; fields 9, 13 and 14 are empty.
const char* const kJaneDoe = "Q 1ZZ |E|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||60032|96150|93150||";

// Field 12 (93150) is printed before field 11 (96150). Day 150 is 30 May in 1993, as 120 days end
// April, but 29 May in the leap year 1996, where 121 do.
TEST_F(DisplayTest, FullDisplayOfARecordIn1994) {
  EXPECT_EQ(shown(kJaneDoe),
            "\nQ1ZZ     E\n"
            "JANE Q DOE\n"
            "12 ELM ST\n"
            "NEWTON, CT    06111\n"
            "L13 L2 1, 1960\n"
            "L14 L5 30, 1993\n"
            "L15 L5 29, 1996\n"
            "<37>\n");
}

TEST_F(DisplayTest, FullDisplayOptionalLinesAndCodes) {
  // Six-character postal code split in two, empty initial, field 9, field 13 without 14.
  EXPECT_EQ(shown("VE3ABC|A|ROY|ANN||1 KING ST|OTTAWA|ON|K1A0B1|NOTE||||CLUB|"),
            "\nVE3ABC   A\nANN  ROY\n1 KING ST\nOTTAWA, ON    K1A 0B1\nL19 NOTE\nL16 CLUB\n<37>\n");
  // Nine digits are printed unsplit. The run of six separators leaves fields 9 to 13 empty, so
  // LAST is field 14, under caption 17.
  EXPECT_EQ(shown("W 1AW |E|X|Y|Z|S|C|CT|061110000||||||LAST"),
            "\nW1AW     E\nY Z X\nS\nC, CT    061110000\nL17 LAST\n<37>\n");
  // A line with few fields prints empty text for the rest and no optional lines.
  EXPECT_EQ(shown("K 1A  |E"), "\nK1A      E\n  \n\n,     \n<37>\n");
}

// A day number past the end of its year has no month name: the date is printed as stored.
TEST_F(DisplayTest, DayNumberPastTheYearPrintsTheStoredDate) {
  // With 1994 as the current year, 96 in field 12 goes back to 1896, a leap year that has a day
  // 366; 1994 and 1995 have no day 366 or 400.
  EXPECT_EQ(
      shown("K 1A  |E|X|Y|Z|S|C|CT|06111||94366|95400|96366||"),
      "\nK1A      E\nY Z X\nS\nC, CT    06111\nL13 94366\nL14 L12 31, 1896\nL15 95400\n<37>\n");
}

// The day number is read in the calendar of the year the two digits expand to: in 2026 a
// licence date "00" is 2000, a leap year, and an expiry "00" is 2100, which is not one.
TEST_F(DisplayTest, DatesAreReadInTheCalendarOfTheExpandedYear) {
  // Day 365 of 2100 is already 31 December, while 2000 needs day 366 to reach it.
  EXPECT_EQ(shown("K 1A  |E|X|Y|Z|S|C|CT|06111||00060|00365|00366||", 2026),
            "\nK1A      E\nY Z X\nS\nC, CT    06111\nL13 L2 29, 2000\nL14 L12 31, 2000\n"
            "L15 L12 31, 2100\n<37>\n");
  // The same digits part ways here: 00366 is a date in 2000 but not in 2100, so the expiry falls
  // back to its stored text.
  EXPECT_EQ(shown("K 1A  |E|X|Y|Z|S|C|CT|06111||00366|00366|00060||", 2026),
            "\nK1A      E\nY Z X\nS\nC, CT    06111\nL13 L12 31, 2000\nL14 L2 29, 2000\n"
            "L15 00366\n<37>\n");
  // Day 60 is 29 February in a leap year; in 2100 it is 1 March.
  EXPECT_EQ(shown("K 1A  |E|X|Y|Z|S|C|CT|06111|||00060|||", 2026),
            "\nK1A      E\nY Z X\nS\nC, CT    06111\nL15 L3 1, 2100\n<37>\n");
}

// The text is compacted in place and keeps its length, with blanks filling the end. The byte 0xE9
// is dropped like a blank. Its literal is split in two because a hex escape would otherwise take
// the following "1A" as more digits.
TEST(CompactCallSign, MovesLettersAndDigitsToTheFront) {
  struct Case {
    const char* text;
    const char* expected;
    size_t written;  // letters and digits before the blank fill
  } cases[] = {
      {"Q 1ZZ ", "Q1ZZ  ", 4},
      {"QA1ABC", "QA1ABC", 6},
      {"A B", "AB ", 2},
      {"Q 1  A", "Q1A   ", 3},
      {"", "", 0},
      {"Q\xE9"
       "1A",
       "Q1A ", 3},
  };
  for (const Case& c : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(format::compact_call_sign(text), c.written) << c.text;
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

// A day number past the end of the year gives month 13, day 0, while day number 0 gives month 1,
// day 0. 2100 is there for the century rule: it has no 29 February, so its day 60 is 1 March.
TEST(RecordDates, DayNumbersBecomeMonthAndDay) {
  struct Case {
    int16_t year;
    uint16_t day_number;
    int16_t month;
    int16_t day;
  } cases[] = {
      {1994, 59, 2, 28},   {1994, 60, 3, 1},    {1994, 1, 1, 1},     {1994, 0, 1, 0},
      {1994, 31, 1, 31},   {1996, 60, 2, 29},   {1996, 366, 12, 31}, {2000, 60, 2, 29},
      {1994, 365, 12, 31}, {1994, 366, 13, 0},  {1996, 367, 13, 0},  {1996, 65535, 13, 0},
      {2100, 60, 3, 1},    {2100, 365, 12, 31}, {2100, 366, 13, 0},  {1900, 59, 2, 28},
  };
  for (const Case& c : cases) {
    // Neither value is an expected result, so an output left unwritten fails the test.
    int16_t month = -1;
    int16_t day = -1;
    format::date_from_day_number(c.year, c.day_number, month, day);
    EXPECT_EQ(month, c.month) << c.year << "/" << c.day_number;
    EXPECT_EQ(day, c.day) << c.year << "/" << c.day_number;
  }
  // Day 32 is one past January's 31, hence 1 February.
  format::RecordDate date = format::parse_record_date("60032", format::expand_year_backward, 1994);
  EXPECT_EQ(date.year, 1960);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 1);
  // blanks skipped, digits up to the first other byte
  date = format::parse_record_date(" 6 59x", format::expand_year_backward, 1994);
  // The year is 6, from " 6", and the day number 59, from " 59x": 31 + 28 = 59 is 28 February in
  // 1906.
  EXPECT_EQ(date.year, 1906);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 28);
  // A lone digit is taken as the year, and the missing day number counts as 0.
  date = format::parse_record_date("9", format::expand_year_backward, 1994);
  EXPECT_EQ(date.year, 1909);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 0);
  date = format::parse_record_date("00365", format::expand_year_forward, 2026);
  EXPECT_EQ(date.year, 2100);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 31);
  date = format::parse_record_date("00366", format::expand_year_backward, 2026);
  EXPECT_EQ(date.year, 2000);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 31);
}

// Year 0 counts as a leap year, being divisible by 400. Backward expansion gives the latest
// matching year not after the current one, forward the earliest not before it: in 2025, 26 becomes
// 1926 or 2026, and 25 stays 2025 both ways.
TEST(RecordDates, LeapYearsAndYearExpansion) {
  EXPECT_TRUE(format::is_leap_year(0));
  EXPECT_TRUE(format::is_leap_year(96));
  EXPECT_FALSE(format::is_leap_year(94));
  EXPECT_FALSE(format::is_leap_year(1900));
  EXPECT_TRUE(format::is_leap_year(2000));
  struct Case {
    int current_year;
    int16_t yy;
    int16_t backward;
    int16_t forward;
  } cases[] = {
      {1994, 60, 1960, 2060}, {1994, 95, 1895, 1995}, {1994, 96, 1896, 1996},
      {1994, 93, 1993, 2093}, {1994, 94, 1994, 1994}, {2025, 26, 1926, 2026},
      {2025, 25, 2025, 2025}, {2025, 30, 1930, 2030}, {2000, 0, 2000, 2000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format::expand_year_backward(c.yy, c.current_year), c.backward)
        << c.current_year << c.yy;
    EXPECT_EQ(format::expand_year_forward(c.yy, c.current_year), c.forward)
        << c.current_year << c.yy;
  }
}

std::string columns(const std::string& text, size_t width) {
  std::string cut = text.substr(0, width);
  cut.resize(width, ' ');
  return cut;
}

// The capture ends on return, so a failure message from the caller's EXPECT goes to the real
// standard output.
std::string printed(void (*print)(const char*), const std::string& line) {
  testing::StdoutCapture capture;
  print((line + "\n").c_str());
  return capture.take();
}

TEST(ListLines, FixedColumnsAndCuts) {
  // The stored call sign is six characters, and its blanks move to the end, so "Q1ZZ  " fills the
  // columns and only looks left-aligned. The four-character "W1AW" below shows the right
  // alignment.
  std::string head = "Q1ZZ    E  ";
  EXPECT_EQ(printed(print_name_list_line, kJaneDoe), head + columns("JANE Q DOE ", 61) + " \n");
  std::string first(30, 'F');
  std::string last(30, 'L');
  // The extra X and N must vanish: names are cut to 30 characters and the initial to one. The name
  // text is then 30 + 3 + 30 + 1 = 64 characters, of which 61 fit.
  std::string line = "W1AW|E|" + last + "X|" + first + "X|MN|S|C|CT|1";
  std::string name_text = first + " M " + last + " ";
  EXPECT_EQ(printed(print_name_list_line, line),
            "  W1AW  E  " + name_text.substr(0, 61) + " \n");  // right-aligned call sign

  std::string street(30, 'S');
  EXPECT_EQ(printed(print_city_list_line, kJaneDoe),
            head + columns("JANE Q DOE ", 31) + " " + columns("12 ELM ST", 28) + " 06111\n");
  std::string postal = "K 1A  ||ROY|ANN||" + street + "|OTTAWA|ON|K1A0B1";
  // The postal code follows the street's 28 columns directly, with no blank between them.
  EXPECT_EQ(printed(print_city_list_line, postal),
            "K1A        " + columns("ANN  ROY ", 31) + " " + street.substr(0, 28) + "K1A 0B1\n");
  // The columns before the code take 11 + 31 + 1 + 28 + 1 = 72 bytes; five digits and the line
  // feed make 78.
  EXPECT_EQ(printed(print_city_list_line, "K 1A  |E|ROY|ANN||ST|C|ON|061110000").size(), 78u);
  EXPECT_EQ(printed(print_city_list_line, "K 1A  |E|ROY|ANN||ST|C|ON|061110000").substr(72),
            "06111\n");

  std::string city(20, 'C');
  EXPECT_EQ(printed(print_zip_list_line, kJaneDoe), head + columns("JANE Q DOE ", 26) + " " +
                                                        columns("12 ELM ST", 23) + " " +
                                                        columns("NEWTON", 16) + "\n");
  EXPECT_EQ(printed(print_zip_list_line,
                    "K 1A  |E|" + last + "|" + first + "|M|" + street + "|" + city + "|CT|06111"),
            "K1A     E  " + name_text.substr(0, 26) + " " + street.substr(0, 23) + " " +
                city.substr(0, 16) + "\n");
  // Missing fields print as blanks, so the line keeps its full 78 columns.
  EXPECT_EQ(printed(print_zip_list_line, "K 1A  "), "K1A" + std::string(75, ' ') + "\n");
}

// The list layouts as printf formats: the columns' rules written once more, independently,
// over a split of the line that shares nothing with the door's field reads.
std::string field_of(const std::string& line, size_t n, size_t max) {
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    start = line.find('|', start);
    // A record with too few separators gives empty text for the missing field, not an error.
    if (start == std::string::npos) return "";
    ++start;
  }
  const size_t end = line.find('|', start);
  return line.substr(start, std::min(max, (end == std::string::npos ? line.size() : end) - start));
}

std::string call_sign_written(std::string call) {
  std::string kept;
  for (char c : call) {
    // The check below 128 keeps accented letters out whatever the locale says, and the cast keeps
    // negative char values away from isalnum.
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) {
      kept += c;
    }
  }
  // Filling to the old length matters because the caller right-aligns the result: "Q1ZZ  " must
  // stay six characters.
  return kept + std::string(call.size() - kept.size(), ' ');
}

std::string list_line_by_printf(const std::string& line, char layout) {
  char text[79];
  std::memset(text, ' ', 78);
  text[78] = '\0';
  // Columns count from 1. Each snprintf also writes a terminator just after its text, so pieces
  // must be written left to right without a gap: the next one overwrites that terminator, and the
  // last one ends the line. A format with a single conversion ignores the second argument.
  auto at = [&](int column, const char* format, const std::string& a, const std::string& b = "") {
    std::snprintf(text + column - 1, sizeof text - (column - 1), format, a.c_str(), b.c_str());
  };
  at(1, "%6.6s  ", call_sign_written(field_of(line, 0, 6)));
  at(9, "%1.1s  ", field_of(line, 1, 1));
  const std::string name_text =
      field_of(line, 3, 30) + " " + field_of(line, 4, 1) + " " + field_of(line, 2, 30) + " ";
  if (layout == 'n') at(12, "%-61.61s ", name_text);
  if (layout == 'c') {
    at(12, "%-31.31s ", name_text);
    at(44, "%-28.28s ", field_of(line, 5, 80));
    // The limit of 80 is well above 6, so a seven-character code is not cut into looking like a
    // postal code.
    const std::string zip = field_of(line, 8, 80);
    if (zip.size() == 6) {
      // Column 72 is the blank written after the street, and this overwrites it; other codes start
      // at column 73 and leave it in place.
      at(72, "%3.3s %3.3s", zip, zip.substr(3));
    } else {
      at(73, "%-5.5s", zip);
    }
  }
  if (layout == 'z') {
    at(12, "%-26.26s ", name_text);
    at(39, "%-23.23s ", field_of(line, 5, 80));
    // This ends exactly at column 78, and its terminator takes the last byte of the buffer.
    at(63, "%-16.16s", field_of(line, 6, 80));
  }
  return std::string(text) + "\n";
}

TEST(ListLines, EveryLayoutAgreesWithItsPrintfFormats) {
  const std::string long_text(90, 'W');
  // The records sit on the edges of the layouts: no fields at all, a call sign alone, codes of
  // five, six and seven characters, texts that just fill or overrun their columns, bytes above
  // 0x7F, and more fields than the layouts use.
  const std::vector<std::string> lines = {
      kJaneDoe,
      "",
      "Q 1ZZ ",
      "Q 1ZZ |",
      "Q-1\xC9Z |X|||||||",
      "QX1ZZQ|E|" + std::string(30, 'L') + "|" + std::string(30, 'F') + "|M|" + long_text + "|" +
          long_text + "|CT|" + long_text,
      "Q 1ZZ |E|DOE|JANE||ST|CITY|ON|K1A0B",
      "Q 1ZZ |E|DOE|JANE||ST|CITY|ON|K1A0B1",
      "Q 1ZZ |E|DOE|JANE||ST|CITY|ON|K1A0B1X",
      "Q 1ZZ |E|DOE|JANE||" + std::string(28, 'S') + "|" + std::string(16, 'C') + "|CT|12345",
      "Q 1ZZ |EX|D\xE9J\xC0|J\xC9||\xC9LM|N\xC9W|CT|0611\xC9",
      "Q 1ZZ |E|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||60032|96150|93150||||||||||extra",
  };
  const struct {
    void (*print)(const char*);
    char layout;
  } layouts[] = {
      {print_name_list_line, 'n'}, {print_city_list_line, 'c'}, {print_zip_list_line, 'z'}};
  for (const auto& layout : layouts) {
    // Each record goes through all three layouts, since a field that fits one may be cut in
    // another: the street has 28 columns in the city line but 23 in the ZIP line.
    for (const std::string& line : lines) {
      EXPECT_EQ(printed(layout.print, line), list_line_by_printf(line, layout.layout))
          << layout.layout << " " << line;
    }
  }
}

}  // namespace
}  // namespace keldrun
