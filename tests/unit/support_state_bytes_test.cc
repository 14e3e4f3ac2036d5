// SPDX-License-Identifier: MIT
// The tests' own state-file bytes (tests/support/state_file_bytes.h) checked against bytes
// counted out here, so that the oracle the end-to-end tests read states with is right itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state_file_bytes.h"

namespace keldrun {
namespace {

// Checks the byte writer and reader that other tests rely on, using bytes counted out by hand. A
// state is written, compared with those bytes and read back; a second test reads a record that is
// too short.
TEST(SupportStateBytes, WritesEachFieldAtItsOffsetAndReadsItBack) {
  SessionState state;
  state.menu_state = -2;
  // The two bytes differ, so a swapped order would show, and the top bit is set, so the tag must
  // come back unsigned.
  state.generation_tag = 0xBEEF;
  std::strcpy(state.zip_key, "90028");
  state.match_pos = 0x01020304;
  state.list_pos = -1;
  std::strcpy(state.last_name, "VAN DYKE");
  std::strcpy(state.initial, "V");
  std::strcpy(state.first_name, "DICK");
  std::strcpy(state.state_code, "CA");
  std::strcpy(state.city_key, "CALOS ANGELES");
  const std::string bytes = testing::state_file_bytes(state);
  // Starting from zeros supplies the terminators and the unused room after each text, which the
  // writer must also leave as zero.
  std::string expected(98, '\0');
  expected.replace(0, 4, "\xFE\xFF\xEF\xBE", 4);
  expected.replace(4, 5, "90028");
  // Both positions at once, low byte first: match_pos at 11 to 14 and list_pos at 15 to 18.
  expected.replace(11, 8, "\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 8);
  expected.replace(19, 8, "VAN DYKE");
  expected.replace(40, 1, "V");
  expected.replace(42, 4, "DICK");
  expected.replace(54, 2, "CA");
  expected.replace(57, 13, "CALOS ANGELES");
  EXPECT_EQ(bytes, expected);

  const SessionState back = testing::state_from_file_bytes(bytes);
  EXPECT_EQ(back.menu_state, -2);
  EXPECT_EQ(back.generation_tag, 0xBEEF);
  EXPECT_STREQ(back.zip_key, "90028");
  EXPECT_EQ(back.match_pos, 0x01020304);
  EXPECT_EQ(back.list_pos, -1);
  EXPECT_STREQ(back.last_name, "VAN DYKE");
  EXPECT_STREQ(back.initial, "V");
  EXPECT_STREQ(back.first_name, "DICK");
  EXPECT_STREQ(back.state_code, "CA");
  EXPECT_STREQ(back.city_key, "CALOS ANGELES");
}

TEST(SupportStateBytes, ShortBytesReadAsZeros) {
  // One byte out of 98: it is the low byte of menu_state, and the absent high byte counts as zero,
  // giving 5.
  const SessionState state = testing::state_from_file_bytes(std::string("\x05", 1));
  EXPECT_EQ(state.menu_state, 5);
  EXPECT_EQ(state.list_pos, 0);
  EXPECT_STREQ(state.city_key, "");
}

}  // namespace
}  // namespace keldrun
