// SPDX-License-Identifier: MIT
// The session layer's pure pieces: line trimming, number reading, configuration names, the
// state file's byte layout, bounded joins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/program_config.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

// Checks the small text and byte-layout functions of the session layer on fixed inputs. Several
// edit a caller's buffer in place or write to one of a given size, so the tests supply writable
// arrays and look at what is left up to the terminator. The state record is checked in both
// directions against one set of bytes laid out by hand, so that an error shared by encoder and
// decoder cannot cancel itself out.
std::string trimmed(std::string text) {
  // The added zero byte makes the terminator one of the string's own characters, which an in-place
  // edit may write to.
  text.resize(text.size() + 1);
  trim_config_line(text.data());
  // The string still has its old size after trimming; going through c_str keeps only what stands
  // before the first zero byte.
  return text.c_str();
}

TEST(TrimConfigLine, Cases) {
  // Leading tabs, control bytes up to 20 and bytes from 128 up are skipped, but leading blanks
  // stay. Blanks and tabs before a comment go with it, whereas a tab at the end of a line without
  // a comment is kept.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\tC:\\HOST\\HOST.CFG ; comment\n", "C:\\HOST\\HOST.CFG"},
      {"   leading blanks stay\n", "   leading blanks stay"},
      {"value # comment", "value"},
      {"tab stays\t\n", "tab stays\t"},
      {"C:\\HOST.CFG\t; a tab before the comment\n", "C:\\HOST.CFG"},
      {"C:\\HOST.CFG \t \t# blanks and tabs\n", "C:\\HOST.CFG"},
      {"    \n", ""},
      {"; only a comment\n", ""},
      {"\x15value", "\x15value"},  // byte 21 is not skipped
      {"\x14\x80\xffvalue", "value"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed(c.in), c.out) << c.in;
}

TEST(CutAtComment, KeepsBlanks) {
  // An array and not a pointer to a literal, because the cut is made in place. Unlike
  // trim_config_line, this leaves the blank before the comment.
  char text[] = " C:\\BBS\\ ;comment\n";
  cut_at_comment(text);
  EXPECT_STREQ(text, " C:\\BBS\\ ");
  char hash[] = "a#b";
  cut_at_comment(hash);
  EXPECT_STREQ(hash, "a");
}

TEST(ReadDecimal, CommandLineAndConfigurationRule) {
  EXPECT_EQ(read_decimal_16("25"), 25);
  EXPECT_EQ(read_decimal_16("  -1"), -1);
  EXPECT_EQ(read_decimal_16("+7x"), 7);
  EXPECT_EQ(read_decimal_16("x"), 0);
  EXPECT_EQ(read_decimal_16("65537"), 1);  // low sixteen bits
  // The low sixteen bits are taken as a signed number, so 32768 comes out as -32768.
  EXPECT_EQ(read_decimal_16("32768"), -32768);
  EXPECT_EQ(read_decimal_32("4294967297"), 1);
  EXPECT_EQ(read_decimal_32("99999999999999999999"), read_decimal_32("99999999999999999999"));
}

// A number within bounds is taken as written: the same leading white space, sign and digits,
// but never its low bits, and text without digits is no number at all.
TEST(DecimalReading, WithinBoundsAsWritten) {
  // 65538 and 4294967298 would both be 2, a value within bounds, if only their low sixteen or 32
  // bits were looked at. "- 2" fails because the digits must follow the sign directly.
  struct Case {
    const char* text;
    bool within;
    int32_t value;
  } cases[] = {
      {"2", true, 2},      {"1000", true, 1000},     {" \t+25x", true, 25},
      {"1", false, 0},     {"1001", false, 0},       {"-2", false, 0},
      {"65538", false, 0}, {"4294967298", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},      {"x2", false, 0},         {"+", false, 0},
      {"- 2", false, 0},
  };
  for (const Case& c : cases) {
    // -1 lies outside the bounds 2 to 1000, so finding it afterwards shows that a refused text
    // leaves the caller's value alone.
    int32_t value = -1;
    EXPECT_EQ(read_decimal_within(c.text, 2, 1000, value), c.within) << c.text;
    EXPECT_EQ(value, c.within ? c.value : -1) << c.text;
  }
  int32_t value = 0;
  // The digits 2147483648 are one more than the largest int32_t, so this value is lost if they are
  // gathered in 32 signed bits before the sign is applied.
  EXPECT_TRUE(read_decimal_within("-2147483648", INT32_MIN, 0, value));
  EXPECT_EQ(value, INT32_MIN);
}

TEST(ConfigNames, FromProgramPathAndStripped) {
  char out[80];
  config_name_from_program_path("C:\\BBS\\KELDRUN.EXE", out, sizeof out);
  EXPECT_STREQ(out, "C:\\BBS\\KELDRUN.CFG");
  // The path is cut at its first dot, even one in a directory name, and .CFG is put there. A path
  // without a dot just has it appended.
  config_name_from_program_path("C:\\V1.0\\KELDRUN.EXE", out, sizeof out);
  EXPECT_STREQ(out, "C:\\V1.CFG");
  config_name_from_program_path("/usr/bin/keldrun", out, sizeof out);
  EXPECT_STREQ(out, "/usr/bin/keldrun.CFG");
  strip_to_file_name("C:\\BBS\\KELDRUN.CFG", out, sizeof out);
  EXPECT_STREQ(out, "KELDRUN.CFG");
  // An underscore ends the part that is stripped, just as a backslash does, so MY_ goes as well.
  strip_to_file_name("C:\\BBS\\MY_PROG.CFG", out, sizeof out);
  EXPECT_STREQ(out, "PROG.CFG");
  strip_to_file_name("C:\\V1.CFG", out, sizeof out);
  EXPECT_STREQ(out, "V1.CFG");
}

// Every field of the 98-byte record at its documented offset. The expected bytes are laid
// out here by hand, field by field, not by the encoder under test.
std::string expected_state_bytes() {
  std::string bytes(kStateFileSize, '\0');
  auto put = [&bytes](size_t offset, const std::string& field) {
    // A field running past the end would make replace lengthen the string instead of failing, so
    // the bounds are checked first.
    ASSERT_LE(offset + field.size(), bytes.size());
    bytes.replace(offset, field.size(), field);
  };
  // Numbers are stored low byte first. The lengths are given because the literals hold zero bytes,
  // at which a plain C string would end.
  put(0, std::string("\x0A\x00", 2));                  // menu_state 10
  put(2, std::string("\x34\x12", 2));                  // generation tag 0x1234
  put(4, std::string("K1A0B1\0", 7));                  // zip_key
  put(11, std::string("\xFE\xFF\xFF\xFF", 4));         // match_pos -2
  put(15, std::string("\x02\x01\x00\x00", 4));         // list_pos 258
  put(19, std::string("SMITHERSON-WELLINGTN\0", 21));  // last_name, 20 characters
  put(40, std::string("Q\0", 2));                      // initial
  put(42, std::string("BARTHOLOMEW\0", 12));           // first_name, 11 characters
  put(54, std::string("TX\0", 3));                     // state_code
  // The longest city key, 40 characters and its terminator, ends the record exactly: 57 + 41 = 98.
  put(57, std::string("TXSAN ANTONIO DE LAS AGUAS CALIENTES ABC\0", 41));  // city_key, 40
  return bytes;
}

TEST(StateLayout, EveryFieldAtItsOffset) {
  SessionState state;
  state.menu_state = 10;
  state.generation_tag = 0x1234;
  std::strcpy(state.zip_key, "K1A0B1");
  state.match_pos = -2;
  state.list_pos = 258;
  std::strcpy(state.last_name, "SMITHERSON-WELLINGTN");
  std::strcpy(state.initial, "Q");
  std::strcpy(state.first_name, "BARTHOLOMEW");
  std::strcpy(state.state_code, "TX");
  std::strcpy(state.city_key, "TXSAN ANTONIO DE LAS AGUAS CALIENTES ABC");
  // Left without initial values, so the encoder must write all 98 bytes itself, terminators
  // included.
  unsigned char bytes[kStateFileSize];
  encode_session_state(state, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), kStateFileSize), expected_state_bytes());
}

TEST(StateLayout, DecodesEveryFieldFromItsOffset) {
  const std::string stored = expected_state_bytes();
  SessionState state = decode_session_state(reinterpret_cast<const unsigned char*>(stored.data()));
  EXPECT_EQ(state.menu_state, 10);
  EXPECT_EQ(state.generation_tag, 0x1234);
  EXPECT_STREQ(state.zip_key, "K1A0B1");
  EXPECT_EQ(state.match_pos, -2);
  EXPECT_EQ(state.list_pos, 258);
  EXPECT_STREQ(state.last_name, "SMITHERSON-WELLINGTN");
  EXPECT_STREQ(state.initial, "Q");
  EXPECT_STREQ(state.first_name, "BARTHOLOMEW");
  EXPECT_STREQ(state.state_code, "TX");
  EXPECT_STREQ(state.city_key, "TXSAN ANTONIO DE LAS AGUAS CALIENTES ABC");
}

TEST(JoinToRoom, NeverCutsAPath) {
  char out[8];
  // Seven characters and the terminator just fill the eight bytes.
  EXPECT_TRUE(join_to_room(out, sizeof out, "abc", "defg"));
  EXPECT_STREQ(out, "abcdefg");
  // Eight characters would need nine bytes. The result is emptied rather than cut, so the caller
  // cannot go on with a shortened path or the earlier text.
  EXPECT_FALSE(join_to_room(out, sizeof out, "abcd", "efgh"));
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace keldrun
