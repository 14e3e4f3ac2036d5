// SPDX-License-Identifier: MIT
// The sparse index searches of the four databases: key forms, the binary search over the
// entries, the range arithmetic, the results of unreadable indexes and the door's reports
// of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "engine/index_search.h"
#include "engine/search_window.h"
#include "lookup/search_reports.h"
#include "scratch_dir_test.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

std::string little_endian_16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// An index file: header, then every entry cut or NUL-padded to entry_size.
std::string index_bytes(int entry_size, int entry_count, int block_size,
                        const std::vector<std::string>& entries) {
  std::string bytes = "\x01\x02" + little_endian_16(entry_size) + little_endian_16(entry_count) +
                      "\x03\x04\x05\x06" + little_endian_16(block_size) + "\x07\x08";
  for (const std::string& entry : entries) {
    std::string padded = entry;
    padded.resize(static_cast<size_t>(entry_size), '\0');
    bytes += padded;
  }
  return bytes;
}

enum class Instance { kCallsign, kName, kZip, kCity };

const char* index_file_name(Instance instance) {
  switch (instance) {
    case Instance::kCallsign:
      return "tarvo1x.dat";
    case Instance::kName:
      return "tarvo2x.dat";
    case Instance::kZip:
      return "tarvo3x.dat";
    case Instance::kCity:
      break;
  }
  return "tarvo4x.dat";
}

class IndexSearchTest : public testing::ScratchDirTest {};

// One letter, in the entry form and the search key form of each instance.
std::string entry_of(Instance instance, char letter) {
  switch (instance) {
    case Instance::kCallsign:
      return std::string("1") + letter + "  ";  // digit and suffix field
    case Instance::kName:
      return std::string(1, letter) + "        J" + "x";  // last byte never compared
    case Instance::kZip:
      return std::string(1, letter) + "1111";
    case Instance::kCity:
      return std::string("CT") + letter + "TOWN";
  }
  return "";
}

int entry_size_of(Instance instance) {
  switch (instance) {
    case Instance::kCallsign:
      return 4;
    case Instance::kName:
      return 11;
    case Instance::kZip:
      return 6;
    case Instance::kCity:
      break;
  }
  return 8;
}

IndexSearchResult search(DoorRun& run_, Instance instance, char letter) {
  switch (instance) {
    case Instance::kCallsign: {
      std::string key = std::string("W 1") + letter + "  ";
      return search_callsign_index(run_, key.c_str());
    }
    case Instance::kName: {
      SessionState state;
      state.last_name[0] = letter;
      state.first_name[0] = 'J';
      return search_name_index(run_, state);
    }
    case Instance::kZip:
      return search_zip_index(run_, entry_of(instance, letter).c_str());
    case Instance::kCity:
      break;
  }
  return search_city_index(run_, entry_of(instance, letter).c_str());
}

// The result is the block of the last entry strictly below the key, or block 0; for all four
// instances a key equal to an entry goes below it (for the call-sign index too, so that the
// records of one digit and suffix are found when they span several blocks).
TEST_F(IndexSearchTest, ResultIsTheLastEntryBelowTheKey) {
  struct Case {
    const char* entries;
    char key;
    int block;
  } cases[] = {
      {"C", 'A', 0},     {"C", 'C', 0},     {"C", 'Z', 0},         {"ABCD", '0', 0},
      {"ABCD", 'Z', 3},  {"ABCD", 'C', 1},  {"ABCD", 'A', 0},      {"ABCD", 'D', 2},
      {"ACCCD", 'C', 0}, {"ACCCD", 'D', 3}, {"ABCDEFGHI", 'F', 4}, {"ABCDEFGHI", 'G', 5},
  };
  for (Instance instance :
       {Instance::kCallsign, Instance::kName, Instance::kZip, Instance::kCity}) {
    for (const Case& c : cases) {
      std::vector<std::string> entries;
      for (const char* p = c.entries; *p != '\0'; ++p) entries.push_back(entry_of(instance, *p));
      int size = entry_size_of(instance);
      write(index_file_name(instance),
            index_bytes(size, static_cast<int>(entries.size()), 1000, entries));
      IndexSearchResult result = search(run_, instance, c.key);
      EXPECT_EQ(result.status, IndexSearchResult::kBlockChosen);
      EXPECT_EQ(result.block_offset, c.block * 1000)
          << index_file_name(instance) << " entries " << c.entries << " key " << c.key;
      EXPECT_EQ(result.header.entry_size, size);
      EXPECT_EQ(result.header.entry_count, static_cast<int16_t>(entries.size()));
      EXPECT_EQ(result.header.block_size, 1000);
    }
  }
}

TEST_F(IndexSearchTest, NameKeyIsNineBlankPaddedCharactersAndTheFirstInitial) {
  write("tarvo2x.dat",
        index_bytes(11, 4, 512, {"AAAAAAAAAA", "DOE      A", "DOEX     A", "MACDONALDA"}));
  SessionState state;
  std::snprintf(state.last_name, sizeof state.last_name, "DOE");
  std::snprintf(state.first_name, sizeof state.first_name, "JANE");
  EXPECT_EQ(search_name_index(run_, state).block_offset, 1 * 512);  // blanks, not NULs, pad
  state.first_name[0] = '\0';                                       // a NUL in the tenth place
  EXPECT_EQ(search_name_index(run_, state).block_offset, 0);
  write("tarvo2x.dat",
        index_bytes(11, 4, 512, {"AAAAAAAAAA", "MACDONALDA", "MACDONALDB", "ZZZZZZZZZZ"}));
  std::snprintf(state.last_name, sizeof state.last_name, "MACDONALDSON");
  std::snprintf(state.first_name, sizeof state.first_name, "A");
  EXPECT_EQ(search_name_index(run_, state).block_offset, 0);  // only "MACDONALD": equal to entry 1
}

TEST_F(IndexSearchTest, NameIndexComparesAllButTheLastByteOfAnEntry) {
  // With entry_size 4 only three characters are compared: "DOEZ" equals "DOEA" and "DOEB".
  write("tarvo2x.dat", index_bytes(4, 3, 100, {"AAAx", "DOEA", "DOEB"}));
  SessionState state;
  std::snprintf(state.last_name, sizeof state.last_name, "DOEZ");
  std::snprintf(state.first_name, sizeof state.first_name, "ZED");
  EXPECT_EQ(search_name_index(run_, state).block_offset, 0);
}

TEST(IndexArithmetic, EntryOffsetAndRangeSteps) {
  format::IndexFileHeader header;
  header.entry_size = 6;
  EXPECT_EQ(index_entry_offset(header, 0), 14);
  EXPECT_EQ(index_entry_offset(header, 3), 32);
  header.entry_size = 65535;
  EXPECT_EQ(index_entry_offset(header, 32767), 14 + 32767 * 65535);

  IndexRange range{0, 5, 2};
  EXPECT_TRUE(range_go_lower(range));
  EXPECT_EQ(range.high, 2);
  EXPECT_EQ(range.probe, 1);
  EXPECT_FALSE(range_go_lower(range));
  EXPECT_EQ(range.high, 1);

  range = {0, 5, 2};
  EXPECT_TRUE(range_go_higher(range));
  EXPECT_EQ(range.low, 2);
  EXPECT_EQ(range.probe, 3);
  EXPECT_TRUE(range_go_higher(range));
  EXPECT_EQ(range.probe, 4);
  EXPECT_FALSE(range_go_higher(range));
  EXPECT_EQ(range.low, 4);

  range = {0, 32767, 16383};
  EXPECT_TRUE(range_go_higher(range));
  EXPECT_EQ(range.probe, 16383 + 16384 / 2);
}

// The door's report of an index search that chose no block, as the look-ups print it.
void report_index_failure(DoorRun& run, format::Database database,
                          const IndexSearchResult& result) {
  report_search_failure(run, index_failure_outcome(database, result));
}

TEST_F(IndexSearchTest, MissingIndexIsAnOpenFailure) {
  IndexSearchResult result = search_zip_index(run_, "12345");
  EXPECT_EQ(result.status, IndexSearchResult::kCannotOpen);
  EXPECT_EQ(std::string(result.path), dir_ + "/tarvo3x.dat");
  EXPECT_EQ(fatal_output([&] { report_index_failure(run_, format::Database::kZip, result); }),
            dir_ + "/tarvo3x.dat <29>\n<27>\n");
}

// A path longer than a path's room is never cut: the result names it whole.
TEST_F(IndexSearchTest, IndexPathBeyondItsRoomIsReportedWhole) {
  const std::string dir(70, 'd');
  std::snprintf(run_.context.database_dir, kPathRoom, "%s", dir.c_str());
  IndexSearchResult result = search_city_index(run_, "CTNEWTON");
  EXPECT_EQ(result.status, IndexSearchResult::kCannotOpen);
  EXPECT_EQ(std::string(result.path), dir + "tarvo4x.dat");
}

// Read failures: the call-sign, ZIP and city indexes name their path, the name index does
// not. An entry count beyond the entries present, an empty index, a header cut short, and
// entry widths of 0 or above 64 all end the same way.
TEST_F(IndexSearchTest, UnreadableEntriesEndTheRunWithTheInstancesWords) {
  struct Case {
    std::string bytes;
  } cases[] = {
      {index_bytes(6, 9, 100, {"A", "B"})},      {""},
      {index_bytes(6, 2, 100, {}).substr(0, 9)}, {index_bytes(0, 2, 100, {"A", "B"})},
      {index_bytes(65, 2, 100, {"A", "B"})},     {index_bytes(6, -4, 100, {"A", "B"})},
  };
  for (const Case& c : cases) {
    for (const char* name : {"tarvo1x.dat", "tarvo2x.dat", "tarvo3x.dat", "tarvo4x.dat"}) {
      write(name, c.bytes);
    }
    struct Search {
      format::Database database;
      IndexSearchResult result;
      const char* file;
    } searches[] = {
        {format::Database::kCallsign, search_callsign_index(run_, "W 1AB "), "tarvo1x.dat"},
        {format::Database::kName, search_name_index(run_, SessionState{}), "tarvo2x.dat"},
        {format::Database::kZip, search_zip_index(run_, "12345"), "tarvo3x.dat"},
        {format::Database::kCity, search_city_index(run_, "CTNEWTON"), "tarvo4x.dat"},
    };
    for (const Search& each : searches) {
      EXPECT_EQ(each.result.status, IndexSearchResult::kCannotRead) << each.file;
      EXPECT_EQ(std::string(each.result.path), dir_ + "/" + each.file);
      const std::string path_line =
          each.database == format::Database::kName ? "" : dir_ + "/" + each.file + " \n";
      EXPECT_EQ(fatal_output([&] { report_index_failure(run_, each.database, each.result); }),
                "<36>\n" + path_line + "<27>\n")
          << each.file;
    }
  }
}

TEST_F(IndexSearchTest, WidestSupportedEntryIsRead) {
  write("tarvo3x.dat", index_bytes(64, 2, 100, {"11111", "22222"}));
  EXPECT_EQ(search_zip_index(run_, "33333").block_offset, 100);
}

}  // namespace
}  // namespace keldrun
