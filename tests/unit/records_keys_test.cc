// SPDX-License-Identifier: MIT
// Sort keys of the four databases and the choice of index entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/database_keys.h"
#include "records/index_file.h"

namespace keldrun::tools::records {
namespace {

std::string stored(const std::string& call, const std::string& last, const std::string& first,
                   const std::string& city = "NEWTON", const std::string& state = "CT",
                   const std::string& zip = "06111") {
  return call + "|E|" + last + "|" + first + "|Q|12 ELM ST|" + city + "|" + state + "|" + zip +
         "||||||";
}

std::string key(format::Database database, const std::string& line) {
  char out[kSortKeyRoom];
  return std::string(out, sort_key(database, split_stored_line(line), out));
}

// Lines listed in the order the database must hold them.
void expect_ascending(format::Database database, const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LT(key(database, lines[i - 1]), key(database, lines[i]))
        << lines[i - 1] << " / " << lines[i];
  }
}

TEST(RecordsKeys, DatabaseOrders) {
  // Digit, then suffix, then prefix; a shorter suffix or prefix (blank-padded) first.
  expect_ascending(
      format::Database::kCallsign,
      {stored("K 0Z  ", "A", "A"), stored("AA1A  ", "A", "A"), stored("W 1A  ", "A", "A"),
       stored("W 1AA ", "A", "A"), stored("K 1AW ", "A", "A"), stored("W 1AW ", "A", "A"),
       stored("WA1AW ", "A", "A"), stored("K 2A  ", "A", "A")});
  // Last name, then first name: VAN before VAN DYKE before VANCE; SMITH before SMITHERS even
  // when the first names would order them the other way.
  expect_ascending(format::Database::kName,
                   {stored("W 1AW ", "SMITH", "ZED"), stored("W 1AW ", "SMITHERS", "ANN"),
                    stored("W 1AW ", "VAN", "ZED"), stored("W 1AW ", "VAN DYKE", "ANN"),
                    stored("W 1AW ", "VANCE", "ANN")});
  // Equal names list by call sign.
  expect_ascending(format::Database::kName,
                   {stored("W 1AW ", "DOE", "JANE"), stored("K 2AW ", "DOE", "JANE")});
  expect_ascending(format::Database::kZip, {stored("W 1AW ", "ZZ", "A", "X", "TX", "06111"),
                                            stored("W 1AW ", "AA", "A", "X", "TX", "061110000"),
                                            stored("W 1AW ", "AA", "A", "X", "TX", "K1A0B1")});
  expect_ascending(format::Database::kCity, {stored("W 1AW ", "ZZ", "A", "AUSTIN", "TX"),
                                             stored("W 1AW ", "AA", "A", "AUSTINVILLE", "TX"),
                                             stored("W 1AW ", "AA", "A", "SAN ANTONIO", "TX"),
                                             stored("W 1AW ", "AA", "A", "ALBANY", "VT")});
}

TEST(RecordsKeys, IndexEntryForms) {
  struct Case {
    format::Database database;
    std::string line;
    std::string form;
  } cases[] = {
      {format::Database::kCallsign, stored("VE3ABC", "X", "Y"), "3ABC"},
      {format::Database::kName, stored("W 1AW ", "DOE", "JANE"), std::string("DOE      J\0", 11)},
      {format::Database::kName, stored("W 1AW ", "WASHINGTONIAN", ""),
       std::string("WASHINGTO\0\0", 11)},
      {format::Database::kZip, stored("W 1AW ", "X", "Y", "C", "CT", "061110000"), "061110"},
      {format::Database::kZip, stored("W 1AW ", "X", "Y", "C", "CT", "06111"),
       std::string("06111\0", 6)},
      {format::Database::kCity, stored("W 1AW ", "X", "Y", "AUSTIN", "TX"), "TXAUSTIN"},
      {format::Database::kCity, stored("W 1AW ", "X", "Y", "RYE", "NY"),
       std::string("NYRYE\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    unsigned char form[kLongestIndexEntry];
    index_entry_form(c.database, split_stored_line(c.line), form);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(form), index_entry_size(c.database)), c.form);
  }
}

TEST(RecordsIndex, EntriesFollowTheLineHoldingEachBlockStart) {
  // First line 20 bytes, then records A, B, C of 40 bytes: with blocks of 30 bytes, block 0
  // starts in the first line (it takes the first record's form), block 1 (byte 30) in A,
  // blocks 2 and 3 (bytes 60, 90) in B, which starts at 60, and block 4 (byte 120) in C.
  IndexBuilder index(format::Database::kZip, 30);
  index.add_line(0, 20, nullptr);
  const char* zips[] = {"11111", "22222", "33333"};
  for (int i = 0; i < 3; ++i) {
    std::string line = stored("W 1AW ", "X", "Y", "C", "CT", zips[i]);
    RecordFields fields = split_stored_line(line);
    index.add_line(20 + 40 * i, 40, &fields);
  }
  ASSERT_EQ(index.entry_count(), 5u);  // 140 bytes in blocks of 30
  auto entry = [&](std::size_t n) {
    return std::string(reinterpret_cast<const char*>(&index.entries()[n * 6]), 5);
  };
  EXPECT_EQ(entry(0), "11111");
  EXPECT_EQ(entry(1), "11111");
  EXPECT_EQ(entry(2), "22222");
  EXPECT_EQ(entry(3), "22222");
  EXPECT_EQ(entry(4), "33333");
  EXPECT_EQ(index.required()[0], 0);  // nothing is needed for the first line
  std::vector<unsigned char> file = index.file_bytes(140);
  IndexFileHeader header = decode_index_header(file.data());
  EXPECT_TRUE(has_index_mark(header, format::Database::kZip));
  EXPECT_FALSE(has_index_mark(header, format::Database::kCity));
  EXPECT_EQ(header.entry_size, 6);
  EXPECT_EQ(header.entry_count, 5);
  EXPECT_EQ(header.database_length, 140u);
  EXPECT_EQ(header.block_size, 30);
  EXPECT_EQ(file.size(), 14u + 5 * 6);
}

TEST(RecordsIndex, NameEntriesStayAscendingWhereTheFirstNameDoesNot) {
  // SMITHERSON ZED sorts before SMITHERSONS ANN, but their forms SMITHERSOZ and SMITHERSOA
  // descend: the second entry is raised to the first.
  IndexBuilder index(format::Database::kName, 10);
  std::string a = stored("W 1AW ", "SMITHERSON", "ZED");
  std::string b = stored("W 1AW ", "SMITHERSONS", "ANN");
  RecordFields fa = split_stored_line(a), fb = split_stored_line(b);
  index.add_line(0, 5, &fa);
  index.add_line(5, 5, &fb);
  ASSERT_EQ(index.entry_count(), 1u);
  index.add_line(10, 10, &fb);
  ASSERT_EQ(index.entry_count(), 2u);
  EXPECT_EQ(index.entries()[11 + 9], 'Z');
  EXPECT_EQ(index.required()[11 + 9], 'A');
}

TEST(RecordsIndex, DefaultBlockSizeKeepsTheEntryCountInRange) {
  EXPECT_EQ(default_block_size(1000), 4096u);
  EXPECT_EQ(default_block_size(4096ull * 32767), 4096u);
  uint32_t size = default_block_size(200000000);
  EXPECT_EQ(size % 512, 0u);
  EXPECT_LE(block_count(200000000, size), 32767u);
  EXPECT_GT(block_count(200000000, size - 512), 32767u);
  EXPECT_EQ(default_block_size(70000ull * 32767), 0u);
}

}  // namespace
}  // namespace keldrun::tools::records
