// SPDX-License-Identifier: MIT
// The index key forms, written out byte by byte, and their comparison.
#include <gtest/gtest.h>

#include <string>

#include "format/index_key.h"

namespace keldrun::format {
namespace {

std::string key(Database database, std::string_view first, std::string_view second, size_t width) {
  unsigned char out[16];
  index_key(database, first, second, out, width);
  return std::string(reinterpret_cast<char*>(out), width);
}

TEST(IndexKey, FormsTable) {
  using namespace std::string_literals;
  struct Case {
    Database database;
    const char* first;
    const char* second;
    size_t width;
    std::string expected;
  } cases[] = {
      {Database::kCallsign, "W 1AW ", "", 4, "1AW "},
      {Database::kCallsign, "VE3ABC", "", 4, "3ABC"},
      {Database::kCallsign, "VE3", "", 4, "3\0\0\0"s},  // a short key: what it has
      {Database::kName, "SMITHERSON", "JOHN", 11, "SMITHERSOJ\0"s},
      {Database::kName, "DOE", "", 11, "DOE      \0\0"s},  // no first name: NUL
      {Database::kZip, "K1A0B1", "", 6, "K1A0B1"},
      {Database::kZip, "06111", "", 6, "06111\0"s},
      {Database::kCity, "CT", "HARTFORD", 8, "CTHARTFO"},
      {Database::kCity, "CT", "AVON", 8, "CTAVON\0\0"s},
      {Database::kCity, "CTAVON", "", 12, "CTAVON\0\0\0\0\0\0"s},  // already joined
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key(c.database, c.first, c.second, c.width), c.expected) << c.first;
  }
}

TEST(IndexKey, ComparesAsTextsOverTheComparedLength) {
  auto compare = [](const char* a, const char* b, size_t n) {
    return compare_index_keys(reinterpret_cast<const unsigned char*>(a),
                              reinterpret_cast<const unsigned char*>(b), n);
  };
  EXPECT_EQ(compare("1AW ", "1AW ", 4), 0);
  EXPECT_EQ(compare("1AW ", "1AWA", 4), -1);   // a blank below a letter
  EXPECT_EQ(compare("AB\0X", "AB\0Y", 4), 0);  // equal at the NUL
  EXPECT_EQ(compare("ABCX", "ABCY", 3), 0);    // only the compared length counts
  EXPECT_EQ(compare("\xE9", "z", 1), 1);       // unsigned bytes
}

}  // namespace
}  // namespace keldrun::format
