// SPDX-License-Identifier: MIT
// Tests of the importers' text pieces: cleaning, cutting, call-sign shapes, dates, line fitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "format/record_line.h"
#include "import/record_date.h"
#include "import/record_line.h"
#include "import/record_text.h"

namespace keldrun::tools {
namespace {

// Runs tables of raw texts, call signs and dates through the importers' helpers and compares the
// results with literal strings. The helpers cover the steps of an import: text is folded to
// upper-case ASCII and cut to its room, a call sign is tested for shape, a date becomes year and
// day number, and the finished fields are joined into one line. The tests share no state, so their
// order does not matter. Dates are read against a fixed year, which keeps the expected windows
// independent of the clock.
TEST(ImportCleanText, FoldsCleansAndUpperCases) {
  struct Case {
    const char* raw;
    TextEncoding encoding;
    const char* clean;
  };
  // Some literals are split after a hex escape because the escape takes every hex digit that
  // follows: "\xE9al" would read the "a" as part of the number. "Rob\xE9rt" needs no split, since
  // "r" is no hex digit.
  const Case cases[] = {
      {"Smith", TextEncoding::kLatin1, "SMITH"},
      {"  Dee   \"Dot\"  ", TextEncoding::kLatin1, "DEE \"DOT\""},
      {"Montr\xE9"
       "al",
       TextEncoding::kLatin1, "MONTREAL"},
      {"Stra\xDF"
       "e",
       TextEncoding::kLatin1, "STRASSE"},
      {"\x8C"
       "uvre",
       TextEncoding::kLatin1, "OEUVRE"},  // Windows-1252 byte
      {"1111 Hwy 75 | PO Box", TextEncoding::kLatin1, "1111 HWY 75 PO BOX"},
      {"Tab\tCity\r\n", TextEncoding::kLatin1, "TAB CITY"},
      {"Trois-Rivi\xC3\xA8res", TextEncoding::kUtf8, "TROIS-RIVIERES"},
      {"\xC3\x89lodie", TextEncoding::kUtf8, "ELODIE"},
      {"Rob\xE9rt", TextEncoding::kUtf8, "ROBERT"},  // invalid UTF-8: read as Windows-1252
      {"\xE2\x80\x99s", TextEncoding::kUtf8, "'S"},
      {"\xE6\x97\xA5x", TextEncoding::kUtf8, "X"},  // no ASCII form: left out
      {"\x7F", TextEncoding::kLatin1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clean_text(c.raw, c.encoding), c.clean) << c.raw;
  }
  // The length is passed because a plain literal would end at the NUL. The NUL inside the text
  // becomes a blank.
  EXPECT_EQ(clean_text(std::string("A\0B", 3), TextEncoding::kLatin1), "A B");
}

TEST(ImportCleanText, CutsToRoomAndAtWords) {
  std::string text = "SAMPLE VALLEY AMATEUR RADIO CLUB REPEATER GROUP";
  std::string plain = text;
  cut_text(plain, 40);
  EXPECT_EQ(plain, "SAMPLE VALLEY AMATEUR RADIO CLUB REPEATE");
  // The plain cut at 40 stops inside the last word, at "REPEATE". With the word flag that partial
  // word and the blank before it go too, which leaves 32 characters.
  cut_text(text, 40, true);
  EXPECT_EQ(text, "SAMPLE VALLEY AMATEUR RADIO CLUB");
  // With no blank to go back to, the word cut falls back to the plain cut instead of emptying the
  // text.
  std::string one_word(50, 'X');
  cut_text(one_word, 40, true);
  EXPECT_EQ(one_word.size(), 40u);
  // The first three characters are "AB " and the blank left at the end is dropped, so the result
  // can be shorter than the room.
  std::string trailing = "AB CD";
  cut_text(trailing, 3);
  EXPECT_EQ(trailing, "AB");
}

TEST(ImportCallsignShape, AcceptsOnlyTheDoorsShapes) {
  for (const char* good : {"W1AW", "Q1A", "QA1AAA", "K1ABC", "AA0ZZ"}) {
    EXPECT_TRUE(fits_callsign_shape(good)) << good;
  }
  // The accepted shape is one or two letters, one digit and one to three letters, all in upper
  // case. Each entry breaks one part of it, such as no suffix in "Q1", four suffix letters in
  // "Q1ABCD" or two digits in "Q12A".
  for (const char* bad : {"", "1AB", "QAB1C", "Q1", "Q1ABCD", "Q12A", "QA1AA1", "q1aa", "Q1A/P"}) {
    EXPECT_FALSE(fits_callsign_shape(bad)) << bad;
  }
}

TEST(ImportRecordDate, ConvertsToYearAndDayNumber) {
  struct Case {
    const char* text;
    // Chooses the hundred-year window that the two-digit year is read in: with 2026 as the current
    // year, kPast covers 1927 to 2026 and kFuture 2026 to 2125.
    DateReading reading;
    const char* expected;
  };
  // The result is two digits of the year and three of the day in it: 03/15/2021 is 31 + 28 + 15 =
  // 74, so "21074". A date outside its window gives an empty text, because its two digits would
  // stand for another year inside the window.
  const Case cases[] = {
      {"02/01/1960", DateReading::kPast, "60032"},
      {"03/15/2021", DateReading::kPast, "21074"},
      {"12/31/2024", DateReading::kPast, "24366"},
      {"02/29/2024", DateReading::kPast, "24060"},
      {"03/01/2023", DateReading::kPast, "23060"},
      {"01/01/2000", DateReading::kPast, "00001"},
      {"03/01/2000", DateReading::kPast, "00061"},
      {"12/31/2026", DateReading::kPast, "26365"},
      {"07/01/2032", DateReading::kFuture, "32183"},
      {"01/01/2026", DateReading::kFuture, "26001"},
      {"12/31/2125", DateReading::kFuture, "25365"},
      // 2100 is no leap year: 1 March is its day 60, as the door reads an expiry "00" in 2026.
      {"03/01/2100", DateReading::kFuture, "00060"},
      {"12/31/2100", DateReading::kFuture, "00365"},
      {"02/29/2100", DateReading::kFuture, ""},
      {"12/31/2000", DateReading::kPast, "00366"},
      // Dates the door would print in the wrong century are left out.
      {"01/01/2027", DateReading::kPast, ""},
      {"12/31/1926", DateReading::kPast, ""},
      {"01/01/1927", DateReading::kPast, "27001"},
      {"12/31/2025", DateReading::kFuture, ""},
      {"01/01/2126", DateReading::kFuture, ""},
      // Not dates.
      {"", DateReading::kPast, ""},
      {"02/29/2023", DateReading::kPast, ""},
      {"13/01/2020", DateReading::kPast, ""},
      {"00/10/2020", DateReading::kPast, ""},
      {"04/31/2020", DateReading::kPast, ""},
      {"4/1/2020", DateReading::kPast, ""},
      {"2020-04-01", DateReading::kPast, ""},
      {"04/01/20", DateReading::kPast, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_date(c.text, c.reading, 2026), c.expected) << c.text;
  }
}

TEST(ImportRecordLine, JoinsFifteenFieldsAndFitsTheLine) {
  ImportedRecord plain;
  plain.field[0] = "QA1AAA";
  plain.field[7] = "CT";
  // Seven separators stand before field 7 and seven after it; empty fields keep their separators,
  // so a field is found by its position.
  EXPECT_EQ(record_line(plain), "QA1AAA|||||||CT|||||||");

  ImportedRecord huge;
  for (std::string& field : huge.field) field = std::string(100, 'X');
  // The three characters added to the size below are the blanks that pad this call sign to six.
  huge.field[0] = "Q1A";  // stored as six characters by the builder
  std::string line = record_line(huge);
  EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 14);
  constexpr std::size_t kLongestStored = 253;  // characters of a stored line without CR LF
  EXPECT_LE(line.size() + 3, kLongestStored);
  // The lower bound shows that the free texts are cut no further than needed: at most one
  // character of the line stays unused.
  EXPECT_GE(line.size() + 3, kLongestStored - 1);
  // Fixed fields keep their rooms; the free texts give way.
  EXPECT_EQ(line.substr(0, 6), "Q1A|X|");
  // A cross-reference has its own short form, with ":" where an ordinary line has its second
  // field.
  EXPECT_EQ(format::cross_reference_line("QB2CCC", "QN2BB"), "QB2CCC|:|QN2BB");
}

}  // namespace
}  // namespace keldrun::tools
