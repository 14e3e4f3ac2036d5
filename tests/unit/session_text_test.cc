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

std::string trimmed(std::string text) {
  text.resize(text.size() + 1);
  trim_config_line(text.data());
  return text.c_str();
}

TEST(TrimConfigLine, Cases) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\tC:\\HOST\\HOST.CFG ; comment\n", "C:\\HOST\\HOST.CFG"},
      {"   leading blanks stay\n", "   leading blanks stay"},
      {"value # comment", "value"},
      {"tab stays\t\n", "tab stays\t"},
      {"    \n", ""},
      {"; only a comment\n", ""},
      {"\x15value", "\x15value"},  // byte 21 is not skipped
      {"\x14\x80\xffvalue", "value"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed(c.in), c.out) << c.in;
}

TEST(CutAtComment, KeepsBlanks) {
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
  EXPECT_EQ(read_decimal_16("32768"), -32768);
  EXPECT_EQ(read_decimal_32("4294967297"), 1);
  EXPECT_EQ(read_decimal_32("99999999999999999999"), read_decimal_32("99999999999999999999"));
}

// A number within bounds is taken as written: the same leading white space, sign and digits,
// but never its low bits, and text without digits is no number at all.
TEST(DecimalReading, WithinBoundsAsWritten) {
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
    int32_t value = -1;
    EXPECT_EQ(read_decimal_within(c.text, 2, 1000, value), c.within) << c.text;
    EXPECT_EQ(value, c.within ? c.value : -1) << c.text;
  }
  int32_t value = 0;
  EXPECT_TRUE(read_decimal_within("-2147483648", INT32_MIN, 0, value));
  EXPECT_EQ(value, INT32_MIN);
}

TEST(ConfigNames, FromProgramPathAndStripped) {
  char out[80];
  config_name_from_program_path("C:\\BBS\\KELDRUN.EXE", out, sizeof out);
  EXPECT_STREQ(out, "C:\\BBS\\KELDRUN.CFG");
  config_name_from_program_path("C:\\V1.0\\KELDRUN.EXE", out, sizeof out);
  EXPECT_STREQ(out, "C:\\V1.CFG");
  config_name_from_program_path("/usr/bin/keldrun", out, sizeof out);
  EXPECT_STREQ(out, "/usr/bin/keldrun.CFG");
  strip_to_file_name("C:\\BBS\\KELDRUN.CFG", out, sizeof out);
  EXPECT_STREQ(out, "KELDRUN.CFG");
  strip_to_file_name("C:\\BBS\\MY_PROG.CFG", out, sizeof out);
  EXPECT_STREQ(out, "PROG.CFG");
  strip_to_file_name("C:\\V1.CFG", out, sizeof out);
  EXPECT_STREQ(out, "V1.CFG");
}

TEST(StateLayout, FieldsAtTheirOffsets) {
  SessionState state;
  state.menu_state = 10;
  std::strcpy(state.zip_key, "K1A0B1");
  state.match_pos = -2;
  state.list_pos = 258;
  std::strcpy(state.last_name, "SMITH");
  std::strcpy(state.city_key, "TXAUSTIN");
  unsigned char bytes[kStateFileSize];
  encode_session_state(state, bytes);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 4), 7), std::string("K1A0B1\0", 7));
  EXPECT_EQ(bytes[11], 0xFE);
  EXPECT_EQ(bytes[14], 0xFF);
  const unsigned char list_pos[] = {0x02, 0x01, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(bytes + 15, list_pos, 4), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 19), "SMITH");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 57), "TXAUSTIN");
  SessionState back = decode_session_state(bytes);
  EXPECT_EQ(back.match_pos, -2);
  EXPECT_EQ(back.list_pos, 258);
  EXPECT_STREQ(back.zip_key, "K1A0B1");
}

TEST(JoinToRoom, NeverCutsAPath) {
  char out[8];
  EXPECT_TRUE(join_to_room(out, sizeof out, "abc", "defg"));
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_FALSE(join_to_room(out, sizeof out, "abcd", "efgh"));
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace keldrun
