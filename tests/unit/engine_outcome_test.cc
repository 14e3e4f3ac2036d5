// SPDX-License-Identifier: MIT
// The engine's search outcomes: found, absent (with where a list around the key begins), end
// of file and damaged, and the index failures; the same outcome whether the search reads the
// door's open files or the bytes in memory. Every offset below is counted by hand from the
// bytes written out in the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database_lines.h"
#include "engine/index_entries.h"
#include "engine/search_window.h"
#include "platform/file.h"
#include "scratch_dir_test.h"

namespace keldrun {
namespace {

// A ZIP database of one header line and four records, each record line 16 bytes ("A", eight
// "|", five characters, CR LF) but the postal code's, 17:
//   offset  0  "HEAD\r\n"
//   offset  6  "A||||||||06111\r\n"
//   offset 22  "A||||||||10001\r\n"
//   offset 38  "A||||||||10001\r\n"
//   offset 54  "A||||||||K1A0B1\r\n"
//   offset 71  the end
const std::string kZipDatabase =
    "HEAD\r\n"
    "A||||||||06111\r\n"
    "A||||||||10001\r\n"
    "A||||||||10001\r\n"
    "A||||||||K1A0B1\r\n";

// An index header: mark "K3", entry_size, entry_count, the database length (not read by a
// search), block_size, version 1; little-endian.
std::string index_header(unsigned entry_size, unsigned entry_count, unsigned block_size) {
  return std::string{'K',
                     '3',
                     static_cast<char>(entry_size),
                     '\0',
                     static_cast<char>(entry_count),
                     '\0',
                     '\0',
                     '\0',
                     '\0',
                     '\0',
                     static_cast<char>(block_size & 0xFF),
                     static_cast<char>(block_size >> 8),
                     '\x01',
                     '\0'};
}

// One entry of six NULs: every key sorts above it, so the block is always block 0.
const std::string kOneEntryIndex = index_header(6, 1, 0x1000) + std::string(6, '\0');

struct OutcomeCase {
  const char* what;
  std::string database;
  std::string index;
  const char* key;
  SearchStatus status;
  int32_t offset;
  const char* line;  // the line found, only for kFound
};

std::string with_byte(std::string text, size_t at, char byte) {
  text[at] = byte;
  return text;
}

std::vector<OutcomeCase> outcome_cases() {
  return {
      {"first of two equal lines", kZipDatabase, kOneEntryIndex, "10001", SearchStatus::kFound, 22,
       "A||||||||10001\n"},
      {"the first record", kZipDatabase, kOneEntryIndex, "06111", SearchStatus::kFound, 6,
       "A||||||||06111\n"},
      {"a postal code", kZipDatabase, kOneEntryIndex, "K1A0B1", SearchStatus::kFound, 54,
       "A||||||||K1A0B1\n"},
      // Absent: the list begins at the last line below the key, or at the window's first line
      // when none is below it.
      {"between two records", kZipDatabase, kOneEntryIndex, "07000", SearchStatus::kAbsent, 6,
       nullptr},
      {"before every record", kZipDatabase, kOneEntryIndex, "01000", SearchStatus::kAbsent, 6,
       nullptr},
      {"the start of a postal code only", kZipDatabase, kOneEntryIndex, "K1A0B",
       SearchStatus::kAbsent, 38, nullptr},
      {"after every record", kZipDatabase, kOneEntryIndex, "Z0000", SearchStatus::kEndOfFile, 71,
       nullptr},
      // Damaged: bytes at the end that no line end closes, a NUL byte, a line feed without
      // its CR.
      {"last line without its line end", kZipDatabase.substr(0, 69), kOneEntryIndex, "Z0000",
       SearchStatus::kDamaged, 0, nullptr},
      {"a NUL byte on the scan's way", with_byte(kZipDatabase, 24, '\0'), kOneEntryIndex, "10001",
       SearchStatus::kDamaged, 0, nullptr},
      {"a line feed without its CR", with_byte(kZipDatabase, 20, '|'), kOneEntryIndex, "10001",
       SearchStatus::kDamaged, 0, nullptr},
      {"a block past the end of the file", kZipDatabase,
       index_header(6, 2, 100) + std::string(6, '\0') + std::string(6, '\0'), "99999",
       SearchStatus::kDamaged, 0, nullptr},
      // The index cannot be read: entries of no width, or fewer entries than the header says.
      {"entries of no width", kZipDatabase, index_header(0, 1, 0x1000), "10001",
       SearchStatus::kCannotRead, 0, nullptr},
      {"entries missing", kZipDatabase, index_header(6, 5, 0x1000) + std::string(6, '\0'), "10001",
       SearchStatus::kCannotRead, 0, nullptr},
      {"a header cut short", kZipDatabase, index_header(6, 1, 0x1000).substr(0, 3), "10001",
       SearchStatus::kCannotRead, 0, nullptr},
  };
}

void expect_outcome(const OutcomeCase& c, const SearchOutcome& outcome, const char* source) {
  EXPECT_EQ(outcome.status, c.status) << c.what << " (" << source << ")";
  EXPECT_EQ(outcome.database, format::Database::kZip) << c.what << " (" << source << ")";
  if (c.status == SearchStatus::kFound || c.status == SearchStatus::kAbsent ||
      c.status == SearchStatus::kEndOfFile) {
    EXPECT_EQ(outcome.offset, c.offset) << c.what << " (" << source << ")";
  }
  if (c.line != nullptr) {
    EXPECT_STREQ(outcome.line, c.line) << c.what << " (" << source << ")";
  }
}

class SearchOutcomeTest : public testing::ScratchDirTest {};

TEST_F(SearchOutcomeTest, OverBytesInMemory) {
  for (const OutcomeCase& c : outcome_cases()) {
    TextIndexEntries index(reinterpret_cast<const unsigned char*>(c.index.data()), c.index.size());
    TextLines lines(c.database.data(), c.database.size());
    expect_outcome(c, search_lines(zip_search_key(c.key), index, lines), "memory");
  }
}

TEST_F(SearchOutcomeTest, OverTheDoorsFiles) {
  for (const OutcomeCase& c : outcome_cases()) {
    write("tarvo3.dat", c.database);
    write("tarvo3x.dat", c.index);
    const SearchOutcome outcome = search_database(run_, zip_search_key(c.key));
    expect_outcome(c, outcome, "files");
    if (c.status == SearchStatus::kCannotRead) {
      EXPECT_EQ(std::string(outcome.path), dir_ + "/tarvo3x.dat") << c.what;
    }
  }
}

TEST_F(SearchOutcomeTest, FilesThatCannotBeOpenedAreNamed) {
  write("tarvo3x.dat", kOneEntryIndex);
  SearchOutcome outcome = search_database(run_, zip_search_key("10001"));
  EXPECT_EQ(outcome.status, SearchStatus::kCannotOpen);
  EXPECT_EQ(std::string(outcome.path), dir_ + "/tarvo3.dat");

  write("tarvo3.dat", kZipDatabase);
  std::remove((dir_ + "/tarvo3x.dat").c_str());
  outcome = search_database(run_, zip_search_key("10001"));
  EXPECT_EQ(outcome.status, SearchStatus::kCannotOpen);
  EXPECT_EQ(std::string(outcome.path), dir_ + "/tarvo3x.dat");
}

// A line read at an offset, as the door's text-mode read gives it: the next line's offset
// (> 0), 0 for a line that cannot be read, -1 when no line feed was met.
struct LineCase {
  const char* what;
  std::string text;
  int32_t at;
  int32_t next;
  std::string line;
};

TEST_F(SearchOutcomeTest, LinesReadTheSameFromMemoryAndFromTheFile) {
  const std::string kTwoLines = "AB\r\nCD\r\n";
  const std::vector<LineCase> cases = {
      {"a whole line", kTwoLines, 0, 4, "AB\n"},
      {"inside a line", kTwoLines, 1, 4, "B\n"},
      {"on the CR of a line end", kTwoLines, 2, 4, "\n"},
      {"on the line feed of a line end", kTwoLines, 3, 4, "\n"},
      {"the last line", kTwoLines, 4, 8, "CD\n"},
      {"at the end of the file", kTwoLines, 8, -1, ""},
      {"a line feed without its CR", "AB\nCD\r\n", 0, 0, ""},
      {"a CR inside the line", "A\rB\r\n", 0, 0, ""},
      {"a CR inside the line and a line feed alone", "A\rB\n", 0, 0, ""},
      {"a CR inside a record and a line feed alone", "B 1AA |E\r|SMITH|JOHN\nNEXT\r\n", 0, 0, ""},
      {"two CRs before the line feed", "AB\r\r\n", 0, 0, ""},
      {"a NUL byte", std::string("A\0B\r\n", 5), 0, 0, ""},
      {"a Ctrl-Z with bytes after it",
       "AB\x1a"
       "CD",
       0, 0, ""},
      {"a Ctrl-Z as the last byte", "AB\r\n\x1a", 4, -1, ""},
      {"the last line without its line end", "AB\r\nCD", 4, -1, "CD"},
      {"a line longer than a read", std::string(600, 'x') + "\r\n", 0, -1,
       std::string(LINE_READ_SIZE, 'x')},
  };
  for (const LineCase& c : cases) {
    char line[LINE_READ_SIZE + 1] = {};
    TextLines memory(c.text.data(), c.text.size());
    EXPECT_EQ(memory.read_line(c.at, line), c.next) << c.what << " (memory)";
    if (c.next != 0) {
      EXPECT_EQ(std::string(line), c.line) << c.what << " (memory)";
    }

    platform::File file;
    ASSERT_TRUE(platform::file_open_read(file, write("lines.dat", c.text).c_str(),
                                         platform::FileMode::kText));
    FileLines from_file(file);
    char file_line[LINE_READ_SIZE + 1] = {};
    EXPECT_EQ(from_file.read_line(c.at, file_line), c.next) << c.what << " (file)";
    if (c.next != 0) {
      EXPECT_EQ(std::string(file_line), c.line) << c.what << " (file)";
    }
    EXPECT_EQ(from_file.length(), memory.length()) << c.what;
  }
}

}  // namespace
}  // namespace keldrun
