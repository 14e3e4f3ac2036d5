// SPDX-License-Identifier: MIT
// The keys the look-ups form from a typed line: the ZIP-code and postal-code forms, the
// stored state code and the city key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lookup/city_search.h"
#include "lookup/zip_search.h"

namespace keldrun {
namespace {

TEST(ZipForms, ZipCodeFormTakesFiveCharactersOfNonNegativeValue) {
  struct Case {
    const char* line;
    bool zip;
  } cases[] = {{"12345", true},   {"00000", true}, {"ABCDE", true},   {"12AB3", true},
               {"+1234", true},   {" 1234", true}, {"-1234", false},  {"1234", false},
               {"123456", false}, {"", false},     {"K1A 0B1", false}};
  for (const Case& c : cases) {
    char key[7] = "zzzzzz";
    EXPECT_EQ(zip_code_key(c.line, key), c.zip) << c.line;
    if (c.zip) {
      EXPECT_EQ(std::string(key), c.line);
    }
  }
}

TEST(ZipForms, PostalCodeFormDropsTheBlank) {
  char key[7] = "";
  ASSERT_TRUE(postal_code_key("K1A 0B1", key));
  EXPECT_EQ(std::string(key), "K1A0B1");
  ASSERT_TRUE(postal_code_key("12- 4X!", key));  // the other characters are not tested
  EXPECT_EQ(std::string(key), "12-4X!");
  for (const char* line : {"K1A0B1", "K1A  0B1", "K1A-0B1", "", "-1234"}) {
    EXPECT_FALSE(postal_code_key(line, key)) << line;
  }
}

TEST(StateAndCityKeys, StateCodeIsTheFirstTwoCharacters) {
  SessionState state;
  std::memset(state.state_code, 'x', sizeof state.state_code);
  store_state_code(state, "NEW YORK");
  EXPECT_EQ(std::string(state.state_code), "NE");
  store_state_code(state, "");
  EXPECT_EQ(std::string(state.state_code), "");
  EXPECT_EQ(state.state_code[1], 'E');  // only the empty text and the closing NUL are written
  store_state_code(state, "T");
  EXPECT_EQ(std::string(state.state_code), "T");
}

TEST(StateAndCityKeys, CityKeyJoinsStateAndCityCutAfterForty) {
  SessionState state;
  store_state_code(state, "TX");
  form_city_key(state, "AUSTIN");
  EXPECT_EQ(std::string(state.city_key), "TXAUSTIN");

  const std::string long_city(50, 'C');
  form_city_key(state, long_city.c_str());
  EXPECT_EQ(std::string(state.city_key), "TX" + std::string(38, 'C'));

  store_state_code(state, "");
  form_city_key(state, "TXAUSTIN");
  EXPECT_EQ(std::string(state.city_key), "TXAUSTIN");
  form_city_key(state, long_city.c_str());
  EXPECT_EQ(std::string(state.city_key), std::string(40, 'C'));

  // Only the key and its NUL are written; the last position of the room is always a NUL.
  std::memset(state.city_key, 'x', sizeof state.city_key);
  form_city_key(state, "AB");
  EXPECT_EQ(std::string(state.city_key), "AB");
  EXPECT_EQ(state.city_key[3], 'x');
  EXPECT_EQ(state.city_key[40], '\0');
}

}  // namespace
}  // namespace keldrun
