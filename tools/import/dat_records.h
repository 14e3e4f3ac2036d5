// SPDX-License-Identifier: MIT
// Records of a pipe-delimited licence file (HD.dat, EN.dat, AM.dat): one record a line,
// starting with its two-letter type, fields split on "|" only (no quoting). A physical line
// that does not start with the type continues the record before it (a value with a line break
// in it); the pieces are joined with a blank. A record is held up to the line reader's bound,
// its continuation lines included; a longer one is delivered cut, marked too long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/line_reader.h"

namespace keldrun::tools {

struct DatRecord {
  std::string text;                     // the record's text, continuation lines joined
  std::vector<std::string_view> field;  // the "|"-separated fields of `text`
  std::uint64_t line = 0;               // physical line the record starts on (from 1)
  bool stray = false;                   // a line before any record: not a record of the type
  bool too_long = false;  // longer than the line reader's bound, with its continuation lines;
                          // `text` holds its beginning only
};

// Splits `record.text` into `record.field` on every "|".
void split_fields(DatRecord& record);

class DatRecordReader {
 public:
  DatRecordReader(LineReader& lines, std::string_view type);
  // The next record; false at the end of the file or after a read error.
  bool next(DatRecord& record);

 private:
  bool starts_record(std::string_view line) const;

  LineReader& lines_;
  std::string prefix_;  // "HD|"
  // Starts the pending record with `line`.
  void begin_pending(std::string_view line);
  // Hands the pending record over to `record`.
  void take_pending(DatRecord& record);

  std::string pending_;
  std::uint64_t pending_line_ = 0;
  bool have_pending_ = false;
  bool pending_too_long_ = false;
};

}  // namespace keldrun::tools
