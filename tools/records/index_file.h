// SPDX-License-Identifier: MIT
// The sparse index files "tarvo1x.dat" to "tarvo4x.dat": the 14-byte header (little-endian)
// and one entry per block of the database, chosen so that the door's index search, window
// set-up, bisection and scan find every line by its own key.
//
// The header's bytes are laid out in format/index_header.h.
//
// Entries: block n is the text from byte n * block_size on. The door's search ends in the
// block of the last entry strictly below the key, and its window starts at the first line that
// begins after byte n * block_size; every key that sorts at or below the line containing that
// byte must therefore be at or below entry n. The minimal entry is the key form of that line
// (any smaller entry can lose records); the builder writes that form, raised to the entry
// before where the form is not monotone (the name index's tenth byte), and the first record's
// form where the line is the database's first line (never a record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/index_header.h"
#include "records/database_keys.h"

namespace keldrun::tools::records {

using format::decode_index_header;
using format::encode_index_header;
using format::IndexFileHeader;
using format::kIndexFormatVersion;
using format::kIndexHeaderSize;
using format::kMaxBlockSize;
constexpr int32_t kMaxEntryCount = format::kMaxIndexEntryCount;
// True when the header carries the mark of `database`'s index and the format version.
bool has_index_mark(const IndexFileHeader& header, format::Database database);

// Number of blocks (entries) that cover `database_length` bytes.
uint64_t block_count(uint64_t database_length, uint32_t block_size);

// The default block size for a database of `database_length` bytes: 4096, or the smallest
// multiple of 512 that keeps the entry count within 32767. 0 when no block size can.
uint32_t default_block_size(uint64_t database_length);

// Collects the entries of one index while the database's lines are laid out in order.
class IndexBuilder {
 public:
  IndexBuilder(format::Database database, uint32_t block_size);

  // The next line of the database: it begins at `offset` and is `length` bytes long, line end
  // included. `fields` is null for the first line of the file (not a record).
  void add_line(uint64_t offset, uint64_t length, const RecordFields* fields);
  // False when add_line would leave everything as it is for this record line: no block begins
  // in it and no entry waits for a record's form. A caller may then skip forming its fields.
  bool takes_line(uint64_t offset, uint64_t length) const {
    return unfilled_ > 0 || next_block_offset_ < offset + length;
  }

  // Entries written to the file (ascending), and the minimal entry that each block needs.
  const std::vector<unsigned char>& entries() const { return entries_; }
  const std::vector<unsigned char>& required() const { return required_; }
  std::size_t entry_count() const { return entries_.size() / entry_size_; }

  // The whole index file for a database of `database_length` bytes.
  std::vector<unsigned char> file_bytes(uint64_t database_length) const;

 private:
  format::Database database_;
  uint32_t block_size_;
  std::size_t entry_size_;
  uint64_t next_block_offset_ = 0;
  std::size_t unfilled_ = 0;  // leading entries that wait for the first record's form
  std::vector<unsigned char> entries_;
  std::vector<unsigned char> required_;
};

}  // namespace keldrun::tools::records
