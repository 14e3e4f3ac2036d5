// SPDX-License-Identifier: MIT
// The two index sources of an index search (see index_entries.h).
#include "engine/index_entries.h"

#include <cstring>

namespace keldrun {

int32_t index_entry_offset(const format::IndexFileHeader& header, int16_t n) {
  return static_cast<int32_t>(format::kIndexHeaderSize) +
         static_cast<int32_t>(n) * static_cast<int32_t>(header.entry_size);
}

FileIndexEntries::FileIndexEntries(platform::File& file) : file_(file) {
  // The zero fill matters when the file is shorter than a header: the bytes the read doesn't reach
  // stay zero, and probe_index refuses an entry size of zero.
  unsigned char bytes[format::kIndexHeaderSize] = {};
  platform::file_seek(file_, 0);
  platform::file_read(file_, bytes, sizeof bytes);
  header_ = format::decode_index_header(bytes);
}

bool FileIndexEntries::read_entry(int16_t n, char* entry) {
  const size_t size = header_.entry_size;
  // The sign test comes first, so a negative n never becomes a seek before the entries. A short
  // read at the end of the file counts as failure.
  return n >= 0 && platform::file_seek(file_, index_entry_offset(header_, n)) &&
         platform::file_read(file_, entry, size) == static_cast<long>(size);
}

TextIndexEntries::TextIndexEntries(const unsigned char* bytes, size_t size)
    : bytes_(bytes), size_(size) {
  unsigned char header[format::kIndexHeaderSize] = {};
  std::memcpy(header, bytes, size < sizeof header ? size : sizeof header);
  header_ = format::decode_index_header(header);
}

bool TextIndexEntries::read_entry(int16_t n, char* entry) {
  if (n < 0) return false;
  const size_t at = static_cast<size_t>(index_entry_offset(header_, n));
  const size_t size = header_.entry_size;
  // The offset is checked first because the unsigned size_ - at would wrap if at were larger. With
  // 100 bytes, a 10-byte entry at 95 fails, as only 5 remain.
  if (at > size_ || size_ - at < size) return false;
  std::memcpy(entry, bytes_ + at, size);
  return true;
}

}  // namespace keldrun
