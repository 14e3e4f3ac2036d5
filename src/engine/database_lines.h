// SPDX-License-Identifier: MIT
// Where a search reads the lines of a database: the door's open database file, or the bytes
// of a whole database already in memory (the checker's). Both read a line the way the door
// reads its text-mode file, so a search over either comes to the same outcome.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/database.h"
#include "platform/file.h"

namespace keldrun {

class DatabaseLines {
 public:
  virtual ~DatabaseLines() = default;
  // The line that begins at raw offset `at`, as read_line_at reads it (database.h): > 0 the
  // offset of the next line, 0 a line that cannot be read, -1 no line feed among the bytes
  // read. `line` holds LINE_READ_SIZE + 1 bytes.
  virtual int32_t read_line(int32_t at, char* line) = 0;
  // The length of the database in bytes.
  virtual int32_t length() const = 0;
};

// An open database file (text mode); the file stays the caller's.
class FileLines : public DatabaseLines {
 public:
  explicit FileLines(platform::File& file) : file_(file) {}
  int32_t read_line(int32_t at, char* line) override;
  int32_t length() const override;

 private:
  platform::File& file_;
};

// The raw bytes of a database file, CR LF line ends and all; the bytes stay the caller's.
// Safe to read from several threads at once.
class TextLines : public DatabaseLines {
 public:
  TextLines(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  int32_t read_line(int32_t at, char* line) override;
  int32_t length() const override { return static_cast<int32_t>(size_); }

 private:
  const char* bytes_;
  size_t size_;
};

}  // namespace keldrun
