// SPDX-License-Identifier: MIT
// The four sorted text databases and the two primitives every search rests on: reading the
// line at a byte offset, and copying one "|"-separated field out of a line.
#pragma once

#include <array>
#include <cstdint>

#include "format/database_table.h"
#include "format/record_layout.h"
#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun {

using format::LINE_READ_SIZE;  // a caller's line buffer holds LINE_READ_SIZE + 1 bytes

struct DoorRun;

// The run's descriptor of a database (DoorRun::databases).
platform::File& database_file(DoorRun& run, format::Database database);

// Opens the database (database_dir + its file name) in text mode into its descriptor. False
// when that fails, with `failed_path` the path to report (whole, also when it does not fit
// a path's room).
bool try_open_database(DoorRun& run, format::Database database,
                       char (&failed_path)[kPathRoom + 16]);

// The same, ending the run with the open failure report when that fails.
void open_database(DoorRun& run, format::Database database);

// Reads the line that begins at the descriptor's offset. > 0: the offset of the next line
// (two bytes counted for each line end), buffer holds the line, its line feed and a NUL;
// 0: read error, NUL byte before the line feed, a line that does not end in CR LF, or a
// Ctrl-Z with bytes after it; -1: no line feed among the bytes read, which the buffer then
// holds (nothing at the end of the text).
int32_t read_line_at(char* buffer, int count, platform::File& file);

// What a byte of a line is to the field reads: inside a field, the "|" that ends one, or the
// line's end (its line feed, or the NUL after a line read without one). One table look a
// byte, for the scans that pass every byte of a line.
enum class FieldByte : unsigned char { kInside, kSeparator, kLineEnd };

namespace field_bytes_detail {
constexpr std::array<FieldByte, 256> kTable = [] {
  std::array<FieldByte, 256> table{};
  table[static_cast<unsigned char>(format::kFieldSeparator)] = FieldByte::kSeparator;
  table[static_cast<unsigned char>('\n')] = FieldByte::kLineEnd;
  table[0] = FieldByte::kLineEnd;
  return table;
}();
}  // namespace field_bytes_detail

inline FieldByte field_byte(char c) {
  return field_bytes_detail::kTable[static_cast<unsigned char>(c)];
}

// The first byte at or after `p` that ends a field: its "|" or the line's end.
inline const char* field_end(const char* p) {
  while (field_byte(*p) == FieldByte::kInside) ++p;
  return p;
}

// Copies field n (from 0) of `line`, at most `max` characters, into destination (room
// max + 1) and ends it with NUL. A missing field leaves destination unchanged.
void get_field(char* destination, const char* line, int n, int max);

// The fields of one line, found in a single pass, for a caller that takes many of them
// (a full display takes sixteen): copy(n) gives the same text as get_field for field n.
class LineFields {
 public:
  static constexpr int kMaxFields = static_cast<int>(format::kFieldCount);

  explicit LineFields(const char* line);

  // Copies field n (from 0), at most `max` characters, into destination (room max + 1) and
  // ends it with NUL; a missing field (or one past the fifteenth) leaves it empty.
  void copy(char* destination, int n, int max) const;

 private:
  const char* start_[kMaxFields];
  int count_ = 0;  // the fields that begin before the line's end
};

// Ends `text` at its first line feed.
void cut_at_newline(char* text);

}  // namespace keldrun
