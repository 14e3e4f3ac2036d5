// SPDX-License-Identifier: MIT
// Index header layout and the choice of index entries (see index_file.h).
#include "records/index_file.h"

#include <algorithm>
#include <cstring>

namespace keldrun::tools::records {

namespace {

// Chooses a block size and builds the sparse index that goes with it. IndexBuilder takes the
// database's lines in file order through add_line, which makes one entry for each block that
// begins inside a line, and file_bytes then puts the encoded header in front of the collected
// entries.
constexpr uint32_t kDefaultBlockSize = 4096;
constexpr uint32_t kBlockSizeStep = 512;

}  // namespace

bool has_index_mark(const IndexFileHeader& header, format::Database database) {
  return format::has_index_mark(header, database_number(database));
}

uint64_t block_count(uint64_t database_length, uint32_t block_size) {
  if (block_size == 0) return 0;
  // Rounds up, so a partly filled last block counts: 8193 bytes in blocks of 4096 give 3. An empty
  // database still counts as one block.
  uint64_t count = (database_length + block_size - 1) / block_size;
  return count == 0 ? 1 : count;
}

uint32_t default_block_size(uint64_t database_length) {
  // The smallest size that keeps within the entry limit. For 200,000,000 bytes it is 6104, which
  // the step below rounds up to 6144.
  uint64_t least = (database_length + kMaxEntryCount - 1) / kMaxEntryCount;
  if (least <= kDefaultBlockSize) return kDefaultBlockSize;
  uint64_t rounded = (least + kBlockSizeStep - 1) / kBlockSizeStep * kBlockSizeStep;
  if (rounded <= kMaxBlockSize) return static_cast<uint32_t>(rounded);
  // Rounding to the step can pass the maximum while the exact size still fits, so that size is
  // tried before giving up with 0.
  return least <= kMaxBlockSize ? static_cast<uint32_t>(least) : 0;
}

IndexBuilder::IndexBuilder(format::Database database, uint32_t block_size)
    : database_(database), block_size_(block_size), entry_size_(index_entry_size(database)) {}

void IndexBuilder::add_line(uint64_t offset, uint64_t length, const RecordFields* fields) {
  unsigned char form[kLongestIndexEntry] = {};
  if (fields != nullptr) {
    index_entry_form(database_, *fields, form);
    // Entries that lie in the first line take the first record's form: nothing can be missed
    // before it, and the entries stay readable and ascending.
    for (std::size_t n = entry_count() - unfilled_; n < entry_count(); ++n) {
      std::memcpy(&entries_[n * entry_size_], form, entry_size_);
    }
    unfilled_ = 0;
  }
  uint64_t end = offset + length;
  // Lines must arrive in order and without gaps. With blocks of 4096, a line at 4090 of 20 bytes
  // takes block 1, but one of 6 bytes ends at 4096 and leaves it to the next line. A long line may
  // take several blocks.
  while (next_block_offset_ < end && block_size_ > 0) {
    std::size_t n = entry_count();
    entries_.resize((n + 1) * entry_size_);
    required_.resize((n + 1) * entry_size_);
    unsigned char* entry = &entries_[n * entry_size_];
    std::memcpy(&required_[n * entry_size_], form, entry_size_);
    if (fields == nullptr) {
      ++unfilled_;
    } else if (n > 0 && compare_index_entries(database_, form, entry - entry_size_) < 0) {
      std::memcpy(entry, entry - entry_size_, entry_size_);
    } else {
      std::memcpy(entry, form, entry_size_);
    }
    next_block_offset_ += block_size_;
  }
}

std::vector<unsigned char> IndexBuilder::file_bytes(uint64_t database_length) const {
  IndexFileHeader header;
  header.mark[0] = 'K';
  header.mark[1] = static_cast<unsigned char>('0' + database_number(database_));
  header.entry_size = static_cast<uint16_t>(entry_size_);
  std::size_t count = entry_count();
  // Works on a copy, so the filler entry for an empty database never enters the builder's own
  // entries.
  std::vector<unsigned char> entries = entries_;
  if (count == 0) {  // an empty database still needs one entry for the door to read
    entries.assign(entry_size_, 0);
    count = 1;
  }
  header.entry_count = static_cast<int16_t>(count);
  header.database_length = static_cast<uint32_t>(database_length);
  header.block_size = static_cast<uint16_t>(block_size_);
  header.format_version = kIndexFormatVersion;
  std::vector<unsigned char> bytes(kIndexHeaderSize + entries.size());
  encode_index_header(header, bytes.data());
  std::copy(entries.begin(), entries.end(), bytes.begin() + kIndexHeaderSize);
  return bytes;
}

}  // namespace keldrun::tools::records
