// SPDX-License-Identifier: MIT
// The sparse index files "tarvo1x.dat" to "tarvo4x.dat": a 14-byte header, then one key
// entry of entry_size bytes per block of block_size bytes of the database text file.
//
// Header (little-endian):
//   0  2  mark: "K" and the database digit "1" to "4"
//   2  2  entry_size (unsigned)
//   4  2  entry_count (signed)
//   6  4  length of the database text file in bytes (unsigned)
//  10  2  block_size (unsigned)
//  12  2  format version, 1
// The door reads entry_size, entry_count and block_size; the mark, length and version let
// the checker tell an index that belongs to another database or another build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrun::format {

constexpr size_t kIndexHeaderSize = 14;
constexpr uint16_t kIndexFormatVersion = 1;
constexpr int32_t kMaxIndexEntryCount = 32767;
constexpr uint32_t kMaxBlockSize = 65535;
// Widest entry the door reads; the widest it is given is the name index's 11 bytes.
constexpr uint16_t kMaxIndexEntrySize = 64;

struct IndexFileHeader {
  unsigned char mark[2] = {0, 0};
  uint16_t entry_size = 0;
  int16_t entry_count = 0;
  uint32_t database_length = 0;
  uint16_t block_size = 0;
  uint16_t format_version = 0;
};

void encode_index_header(const IndexFileHeader& header, unsigned char out[kIndexHeaderSize]);
IndexFileHeader decode_index_header(const unsigned char in[kIndexHeaderSize]);

// True when the header carries the mark of database number `database_number` (1 to 4) and
// this format version.
bool has_index_mark(const IndexFileHeader& header, int database_number);

}  // namespace keldrun::format
