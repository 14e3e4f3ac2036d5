// SPDX-License-Identifier: MIT
// Where an index search reads its index: the header and the entries of an index file opened
// by the door, or of an index's bytes already in memory (the checker's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/index_header.h"
#include "platform/file.h"

namespace keldrun {

class IndexEntries {
 public:
  virtual ~IndexEntries() = default;
  // The header as read; a header cut short reads as zeros past its end.
  const format::IndexFileHeader& header() const { return header_; }
  // Copies entry n (header().entry_size bytes) to `entry`. False when the entry lies outside
  // the index or cannot be read.
  virtual bool read_entry(int16_t n, char* entry) = 0;

 protected:
  format::IndexFileHeader header_;
};

// The byte offset of entry n of an index with `header`.
int32_t index_entry_offset(const format::IndexFileHeader& header, int16_t n);

// An open index file (binary mode); the file stays the caller's. Reads the header at once.
class FileIndexEntries : public IndexEntries {
 public:
  explicit FileIndexEntries(platform::File& file);
  bool read_entry(int16_t n, char* entry) override;

 private:
  platform::File& file_;
};

// The bytes of a whole index file; the bytes stay the caller's. Safe to read from several
// threads at once.
class TextIndexEntries : public IndexEntries {
 public:
  TextIndexEntries(const unsigned char* bytes, size_t size);
  bool read_entry(int16_t n, char* entry) override;

 private:
  const unsigned char* bytes_;
  size_t size_;
};

}  // namespace keldrun
