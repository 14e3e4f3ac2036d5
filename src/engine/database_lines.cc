// The two line sources of a search (see database_lines.h).
#include "engine/database_lines.h"

#include <cstring>

namespace keldrun {

namespace {

constexpr char kControlZ = 26;

}  // namespace

int32_t FileLines::read_line(int32_t at, char* line) {
  platform::file_seek(file_, at);
  return read_line_at(line, LINE_READ_SIZE, file_);
}

int32_t FileLines::length() const {
  return platform::file_length(file_);
}

int32_t TextLines::read_line(int32_t at, char* line) {
  if (at < 0) return 0;
  // The bytes a text-mode read delivers from `at`: CR bytes dropped, the text ending before
  // a Ctrl-Z, the read stopping after the first line feed or when the line's room is full.
  size_t pos = static_cast<size_t>(at);
  int delivered = 0;
  while (delivered < LINE_READ_SIZE && pos < size_) {
    const char c = bytes_[pos];
    if (c == kControlZ) break;
    ++pos;
    if (c == '\r') continue;
    line[delivered++] = c;
    if (c == '\n') break;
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
