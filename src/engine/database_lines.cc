// SPDX-License-Identifier: MIT
// The two line sources of a search (see database_lines.h).
#include "engine/database_lines.h"

#include <cstring>

#include "format/dos_text.h"

namespace keldrun {

int32_t FileLines::read_line(int32_t at, char* line) {
  platform::file_seek(file_, at);
  return read_line_at(line, LINE_READ_SIZE, file_);
}

int32_t FileLines::length() const {
  return platform::file_length(file_);
}

int32_t TextLines::read_line(int32_t at, char* line) {
  if (at < 0) return 0;
  // The bytes a text-mode read delivers from `at`, by the rule the door's files read with
  // (format/dos_text.h): the read stops after the first line feed or when the line's room is
  // full.
  size_t pos = static_cast<size_t>(at);
  int delivered = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_);
  auto* out = reinterpret_cast<unsigned char*>(line);
  while (delivered < LINE_READ_SIZE && pos < size_) {
    const format::CopiedRun run =
        format::copy_dos_text(bytes + pos, size_ - pos, out + delivered,
                              static_cast<size_t>(LINE_READ_SIZE - delivered), true, true);
    pos += run.used;
    delivered += static_cast<int>(run.delivered);
    if (run.stopped) break;
  }
  const char* line_feed = static_cast<const char*>(std::memchr(line, '\n', delivered));
  const int scanned = line_feed ? static_cast<int>(line_feed - line) : delivered;
  if (std::memchr(line, '\0', static_cast<size_t>(scanned)) != nullptr) return 0;
  if (line_feed == nullptr) {
    line[delivered] = '\0';
    // As read_line_at: a text that ends short of the file's end ended at a Ctrl-Z with bytes
    // after it.
    if (delivered < LINE_READ_SIZE && pos + 1 < size_) return 0;
    return -1;
  }
  line[scanned + 1] = '\0';
  // The next line begins after the line feed; with characters before it, exactly one CR
  // must stand between them and the line feed, and nowhere else.
  const int64_t next = static_cast<int64_t>(pos);
  if (scanned > 0 && (next != static_cast<int64_t>(at) + scanned + 2 || bytes_[pos - 2] != '\r')) {
    return 0;
  }
  return static_cast<int32_t>(next);
}

}  // namespace keldrun
