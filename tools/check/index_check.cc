// SPDX-License-Identifier: MIT
// Checking an index file against its database (see index_check.h).
#include "check/index_check.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/regular_file.h"
#include "records/index_file.h"

namespace keldrun::tools::check {

namespace {

// Reads an index file whole, compares its header with the database, then compares its entries with
// the ones the database needs. The header checks run in a fixed order, since later steps use
// fields that earlier ones have settled: the size of an entry, the size of a block, the number of
// entries. A mismatch that would make those steps meaningless or send them past the end of the
// file returns at once; others are noted and the check goes on. Findings go to the caller's list,
// with entry bytes shown as quoted, escaped text.
std::string entry_text(const unsigned char* entry, std::size_t size) {
  std::string text = "\"";
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = entry[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + "\"";
}

}  // namespace

bool check_index(const std::string& path, const DatabaseText& text, ProblemList& problems) {
  // The list may already hold problems from other checks, so the result is judged by growth, not
  // by emptiness.
  std::size_t before = problems.size();
  format::Database database = text.database;
  std::string bytes;
  std::string error;
  if (!platform::read_regular_file(path, bytes, error)) {
    problems.add("cannot be opened: " + error);
    return false;
  }
  // Must come before decoding, which gets a bare pointer and no length.
  if (bytes.size() < records::kIndexHeaderSize) {
    problems.add("shorter than its 14-byte header");
    return false;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  records::IndexFileHeader header = records::decode_index_header(data);
  if (!records::has_index_mark(header, database)) {
    // A well-formed mark for another database gets its own message: a second mark byte of '3' is
    // reported as the index of tarvo3.dat.
    if (header.mark[0] == 'K' && header.mark[1] >= '1' && header.mark[1] <= '4' &&
        header.format_version == records::kIndexFormatVersion) {
      problems.add(std::string("the index of tarvo") + static_cast<char>(header.mark[1]) +
                   ".dat, not of " + records::database_file_name(database));
    } else {
      problems.add("no KELDRUN index mark; not built for this database");
    }
    return false;
  }
  // Does not return: the checks below use the database's real length, so they can still report
  // more.
  if (header.database_length != text.bytes.size()) {
    problems.add("built for a database of " + std::to_string(header.database_length) + " bytes; " +
                 records::database_file_name(database) + " has " +
                 std::to_string(text.bytes.size()) + ": the index does not belong to it");
  }
  std::size_t entry_size = records::index_entry_size(database);
  if (header.entry_size != entry_size) {
    problems.add("entry size " + std::to_string(header.entry_size) + "; this index has " +
                 std::to_string(entry_size));
    return false;
  }
  if (header.block_size == 0) {
    problems.add("block size 0");
    return false;
  }
  uint64_t blocks = records::block_count(text.bytes.size(), header.block_size);
  // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
  if (header.entry_count <= 0 || static_cast<uint64_t>(header.entry_count) != blocks) {
    problems.add(std::to_string(header.entry_count) + " entries; a database of " +
                 std::to_string(text.bytes.size()) + " bytes in blocks of " +
                 std::to_string(header.block_size) + " needs " + std::to_string(blocks));
    return false;
  }
  std::size_t expected_size = records::kIndexHeaderSize + header.entry_count * entry_size;
  if (bytes.size() != expected_size) {
    problems.add("file of " + std::to_string(bytes.size()) + " bytes; header and entries make " +
                 std::to_string(expected_size));
    // Surplus bytes at the end are reported and then ignored, but in a shorter file the entry loop
    // would read past the buffer.
    if (bytes.size() < expected_size) return false;
  }
  // The minimal entry of each block: the key form of the line in which the block starts.
  records::IndexBuilder required(database, header.block_size);
  for (std::size_t i = 0; i < text.line_count(); ++i) {
    uint64_t start = text.line_starts[i];
    // A line runs up to the start of the next, so its length includes its line ending; the last
    // one runs to the end of the database.
    uint64_t end = i + 1 < text.line_count() ? text.line_starts[i + 1] : text.bytes.size();
    if (i == 0) {
      required.add_line(start, end - start, nullptr);
    } else {
      records::RecordFields fields = records::split_stored_line(text.line(i));
      required.add_line(start, end - start, &fields);
    }
  }
  const unsigned char* entries = data + records::kIndexHeaderSize;
  for (int32_t n = 0; n < header.entry_count; ++n) {
    const unsigned char* entry = entries + n * entry_size;
    int64_t offset = static_cast<int64_t>(records::kIndexHeaderSize + n * entry_size);
    std::string name = "entry " + std::to_string(n) + " " + entry_text(entry, entry_size);
    // Equal neighbours pass, since only a descending pair is a problem. Entry 0 has none before it
    // to compare with.
    if (n > 0 && records::compare_index_entries(database, entry - entry_size, entry) > 0) {
      problems.add(0, offset, name + " is below the entry before it");
    }
    const unsigned char* needed = required.required().data() + n * entry_size;
    // An entry above the needed one is accepted; only a lower one is a problem.
    if (records::compare_index_entries(database, entry, needed) < 0) {
      // Widened before multiplying: block 70000 of 40000 bytes starts at 2800000000, beyond a
      // 32-bit int.
      uint64_t block_start = static_cast<uint64_t>(n) * header.block_size;
      problems.add(0, offset,
                   name + " is below " + entry_text(needed, entry_size) + ", the key of line " +
                       std::to_string(text.line_at(block_start) + 1) + " in which block " +
                       std::to_string(n) + " starts: searches would miss records there");
    }
  }
  return problems.size() == before;
}

}  // namespace keldrun::tools::check
