// SPDX-License-Identifier: MIT
// Call-sign layouts and the checking and normalising of records-file lines.
#include <gtest/gtest.h>

#include <string>

#include "records/call_sign.h"
#include "records/record_fields.h"

namespace keldrun::tools::records {
namespace {

// Takes call signs and whole records-file lines through checking, normalising and splitting. A
// typed call sign becomes a six-byte layout: a prefix in the first two bytes, the digit in the
// third, then up to three letters, with blanks in the unused places. parse_records_line edits the
// caller's buffer in place and puts that layout in ParsedLine, because it can be longer than what
// was typed. Reading the fields back therefore needs both the edited buffer and its ParsedLine.
// The tests compare accepted lines by field and stored length, and refused ones by error text and
// unchanged bytes.
TEST(RecordsCallSign, TypedAndStoredFormsGiveTheLayout) {
  struct Case {
    const char* text;
    const char* layout;  // nullptr: refused
  } cases[] = {
      {"W1AW", "W 1AW "},   {"w1aw", "W 1AW "},   {"VE3ABC", "VE3ABC"}, {"K7A", "K 7A  "},
      {"Q 1ZZ ", "Q 1ZZ "}, {"q 1zz ", "Q 1ZZ "}, {"AB1C  ", "AB1C  "}, {"W1AW/P", nullptr},
      {"1ABC", nullptr},    {"ABC1D", nullptr},   {"W1", nullptr},      {"W1ABCD", nullptr},
      {"A1B C", nullptr},   {"A 1B C", nullptr},  {"", nullptr},        {"W1 AW", nullptr},
  };
  for (const Case& c : cases) {
    char layout[kCallSignLength];
    bool ok = parse_call_sign(c.text, layout);
    EXPECT_EQ(ok, c.layout != nullptr) << c.text;
    // Both conditions are needed: if a sign that should be refused were accepted, c.layout would
    // be null here and must not reach the string comparison.
    if (ok && c.layout) {
      EXPECT_EQ(std::string(layout, 6), c.layout) << c.text;
    }
  }
}

// The typed form keeps what the door's compaction shows: ASCII letters (either case) and
// digits; blanks, punctuation and bytes above 127 are dropped, and no blanks pad it.
TEST(RecordsCallSign, CompactFormIsWhatTheDoorShows) {
  struct Case {
    // In the row with \xC9 the literal is written in two pieces because a hex escape takes all the
    // hex digits that follow it, and would otherwise swallow the 1A.
    const char* layout;  // six bytes
    const char* compact;
  } cases[] = {
      {"Q 1ZZ ", "Q1ZZ"},
      {"VE3ABC", "VE3ABC"},
      {"K 1A  ", "K1A"},
      {"w 1aw ", "w1aw"},
      {"K-1A/ ", "K1A"},
      {"K\xC9"
       "1A  ",
       "K1A"},
      {"      ", ""},
      {" K1 A ", "K1A"},
  };
  for (const Case& c : cases) EXPECT_EQ(written_call_sign(c.layout), c.compact) << c.layout;
}

TEST(RecordsCallSign, SortOrderAndStoredForm) {
  char ordered[6];
  // The order bytes are layout bytes 2 to 5 followed by bytes 0 and 1, so signs sort by digit,
  // then by suffix, and by prefix last: VE + 3ABC becomes 3ABC + VE.
  call_sign_order_bytes("VE3ABC", ordered);
  EXPECT_EQ(std::string(ordered, 6), "3ABCVE");
  // Being stored means having the exact layout: upper case, and padded to six bytes. The
  // lower-case form fails on the first point and the four-character W1AW on the second.
  EXPECT_TRUE(is_stored_call_sign("W 1AW "));
  EXPECT_FALSE(is_stored_call_sign("w 1aw "));
  EXPECT_FALSE(is_stored_call_sign("W1AW"));
}

// Builds a line of fifteen fields from fourteen bars; the closing bar makes field 14 an empty one.
// The arguments fill fields 0, 7, 2, 13, 8, 4 and 10, in that order. With a six-character call
// sign and the defaults the line has 71 characters, which the length cases build on.
std::string record(const std::string& call, const std::string& state = "CT",
                   const std::string& last = "Doe", const std::string& remark = "",
                   const std::string& zip = "k1a0b1", const std::string& initial = "q",
                   const std::string& first_date = "60032") {
  return call + "|E|" + last + "|Jane|" + initial + "|12 Elm St|Newton|" + state + "|" + zip +
         "|note|" + first_date + "|96150|93150|" + remark + "|";
}

TEST(RecordsParse, AcceptedLinesAreNormalised) {
  std::string line = record("w1aw");
  ParsedLine parsed;
  std::string error;
  ASSERT_TRUE(parse_records_line(line.data(), line.size(), parsed, error)) << error;
  EXPECT_EQ(parsed.kind, LineKind::kRecord);
  RecordFields fields = fields_of(line.data(), parsed);
  EXPECT_EQ(fields.field[0], "W 1AW ");
  EXPECT_EQ(fields.field[2], "DOE");  // fields 0 to 8 upper-cased
  EXPECT_EQ(fields.field[8], "K1A0B1");
  EXPECT_EQ(fields.field[9], "note");  // later fields as given
  EXPECT_EQ(fields.field[14], "");
  EXPECT_EQ(parsed.stored_length(), line.size() + 2);  // W1AW grows to six characters

  std::string cross = "ve3abc|:|q 1zz ";
  ASSERT_TRUE(parse_records_line(cross.data(), cross.size(), parsed, error)) << error;
  EXPECT_EQ(parsed.kind, LineKind::kCrossReference);
  fields = fields_of(cross.data(), parsed);
  EXPECT_EQ(fields.field[0], "VE3ABC");
  EXPECT_EQ(fields.field[2], "Q1ZZ");  // the target is stored as typed text
  // Fifteen characters were typed: 6 for the call sign, 3 for the separators and 6 for the padded
  // target. Compacting the target to Q1ZZ leaves 6 + 3 + 4 = 13.
  EXPECT_EQ(parsed.stored_length(), 13u);
}

TEST(RecordsParse, RefusedLinesSayWhyAndStayUnchanged) {
  // Fills the remark so that a VE3ABC line has exactly 253 characters: 71 without it, plus 182.
  // The limit applies to the stored length, so a W1AW line with two more X's is also 253 as typed
  // but 255 as stored, and is refused.
  std::string long_text(253 - record("VE3ABC").size(), 'X');
  struct Case {
    // A std::string and not a C string, since one case holds a NUL byte that has to count in the
    // length.
    std::string line;
    const char* reason;  // a part of the error text; nullptr: accepted
  } cases[] = {
      {"W1AW|E|DOE", "too few fields (3"},
      {record("W1AW") + "|extra", "too many fields (16"},
      {record("W1AW/P"), "field 0 \"W1AW/P\" is not a call sign"},
      {record("W1AW", "C"), "state code \"C\" (field 7) is not two characters"},
      {record("W1AW", "CTX"), "not two characters"},
      {record("W1AW") + std::string(1, '\0'), "NUL byte at column"},
      {"W1AW|E\r|DOE", "CR byte inside the line at column 7"},
      {"W1AW|E\t|DOE", "control byte 0x09 at column 7"},
      {"W1AW|:|K1", "cross-reference target \"K1\" is not a call sign"},
      {"W1AW|:|K1A|X", "cross-reference with 4 fields"},
      {"W1AW|:" + record("K1A").substr(5), "field 1 is \":\""},
      {record("VE3ABC", "CT", "Doe", long_text), nullptr},  // 253 characters stored
      {record("VE3ABC", "CT", "Doe", long_text + "X"), "record longer than 253 characters (254"},
      {record("W1AW", "CT", "Doe", long_text + "XX"), "(255 as stored)"},  // W1AW grows by two
      // The values of a record.
      {record("W1AW", "CT", std::string(40, 'L')), nullptr},
      {record("W1AW", "CT", std::string(41, 'L')),
       "last name (field 2) longer than 40 characters (41)"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", ""), nullptr},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "qr"),
       "middle initial (field 4) \"qr\" is more than one character"},
      {record("W1AW", "CT", "Doe", "", "06111"), nullptr},
      {record("W1AW", "CT", "Doe", "", ""), nullptr},
      {record("W1AW", "CT", "Doe", "", "0611"),
       "field 8 \"0611\" is neither a five-digit ZIP code nor a six-character postal code"},
      {record("W1AW", "CT", "Doe", "", "061111"), "field 8 \"061111\" is neither"},
      {record("W1AW", "CT", "Doe", "", "K1A 0B1"), "field 8 \"K1A 0B1\" is neither"},
      {record("W1AW", "CT", "Doe", "", "1KA0B1"), "field 8 \"1KA0B1\" is neither"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", ""), nullptr},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "60366"), nullptr},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "60367"),
       "date \"60367\" (field 10) is not YYDDD with a day of its year (001 to 365, 366 in a leap "
       "year)"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "23366"), "date \"23366\" (field 10)"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "24366"), nullptr},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "60000"), "date \"60000\" (field 10)"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "6003"), "date \"6003\" (field 10)"},
      {record("W1AW", "CT", "Doe", "", "k1a0b1", "q", "6O032"), "date \"6O032\" (field 10)"},
  };
  for (const Case& c : cases) {
    // The parser works on this copy, so c.line keeps the original bytes for the comparison at the
    // end.
    std::string text = c.line;
    ParsedLine parsed;
    std::string error;
    bool ok = parse_records_line(text.data(), text.size(), parsed, error);
    if (c.reason == nullptr) {
      EXPECT_TRUE(ok) << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Most of these lines hold lower-case text such as Doe or Jane, so upper-casing begun before
    // the last check had passed would show up here.
    EXPECT_EQ(text, c.line) << "a refused line keeps its bytes";
  }
}

// The builder keeps only where a record's fields 2 to 9 start: fields_of finds all fields
// again in the edited text, and key_fields_of gives fields 0 to 8 from those starts (a
// cross-reference's from the text); both must give the fields of the stored line, empty ones
// and a 253-character line included.
TEST(RecordsParse, FieldsOfAParsedLineAreThoseOfItsStoredLine) {
  std::string long_text(253 - record("VE3ABC").size(), 'X');
  const std::string lines[] = {
      record("w1aw"),
      "VE3ABC||DOE||||NEWTON|CT||||||X|",
      "W1AW|E|Doe|Jane|q|||ct|06111||||||",
      record("VE3ABC", "CT", "Doe", long_text),
      "ve3abc|:|q 1zz ",
      "K1ABC|:|W1AW",
  };
  for (const std::string& line : lines) {
    std::string text = line;
    ParsedLine parsed;
    std::string error;
    ASSERT_TRUE(parse_records_line(text.data(), text.size(), parsed, error)) << line << error;
    // Puts the stored line together by hand: the six layout bytes, then the edited text from
    // rest_start, which is the bar after the typed call sign. For w1aw that is offset 4.
    std::string stored(parsed.call, kCallSignLength);
    // parsed.length is the end of the edited text in the buffer, not the stored length. For
    // "ve3abc|:|q 1zz " it is 13 of 15 bytes, and what lies beyond it must not be read.
    stored.append(text, parsed.rest_start, parsed.length - parsed.rest_start);
    RecordFields got = fields_of(text.data(), parsed);
    RecordFields want = split_stored_line(stored);
    EXPECT_EQ(got.count, want.count) << line;
    EXPECT_EQ(got.kind, want.kind) << line;
    // Goes through every slot, not just the first count ones, so the slots a three-field
    // cross-reference leaves unused must agree too.
    for (std::size_t n = 0; n < kFieldCount; ++n) {
      EXPECT_EQ(got.field[n], want.field[n]) << line << " field " << n;
    }
    RecordFields keys = key_fields_of(text.data(), parsed);
    EXPECT_EQ(keys.kind, want.kind) << line;
    // Only fields 0 to 8 are compared, as key_fields_of gives no later ones; its count is not
    // checked either.
    for (std::size_t n = 0; n < 9; ++n) {
      EXPECT_EQ(keys.field[n], want.field[n]) << line << " key field " << n;
    }
  }
}

// Splitting does no checking: A is no call sign and three fields are too few for a record, yet the
// line is split. A colon as field 1 is what makes a line a cross-reference, and an empty field
// between two bars keeps its place.
TEST(RecordsParse, SplitStoredLine) {
  RecordFields f = split_stored_line("W 1AW |:|K1A");
  EXPECT_EQ(f.kind, LineKind::kCrossReference);
  EXPECT_EQ(f.count, 3u);
  f = split_stored_line("A||C");
  EXPECT_EQ(f.kind, LineKind::kRecord);
  EXPECT_EQ(f.count, 3u);
  EXPECT_EQ(f.field[1], "");
  EXPECT_EQ(f.field[2], "C");
}

}  // namespace
}  // namespace keldrun::tools::records
