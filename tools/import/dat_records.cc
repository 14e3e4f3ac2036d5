// SPDX-License-Identifier: MIT
// Pipe-delimited records with continuation lines (see dat_records.h).
#include "import/dat_records.h"

namespace keldrun::tools {

// Builds records from physical lines by reading one line ahead: a record is known to be complete
// only when the next line of its type, or the end of the file, turns up. next() keeps the open
// record in the pending_ members between calls and splits it last, because the fields are views
// into record.text and hold only while that text is unchanged. Splitting keeps empty fields, so
// "a||b" gives three and an empty text gives one.
void split_fields(DatRecord& record) {
  record.field.clear();
  std::string_view text = record.text;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      record.field.push_back(text.substr(start));
      break;
    }
    record.field.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

DatRecordReader::DatRecordReader(LineReader& lines, std::string_view type)
    : lines_(lines), prefix_(std::string(type) + "|") {}

bool DatRecordReader::starts_record(std::string_view line) const {
  // The bare type without a bar, "HD" alone, starts a record too.
  return line.substr(0, prefix_.size()) == prefix_ ||
         line == std::string_view(prefix_).substr(0, prefix_.size() - 1);
}

void DatRecordReader::begin_pending(std::string_view line) {
  pending_.assign(line);
  pending_line_ = lines_.line_number();
  pending_too_long_ = lines_.too_long();
  have_pending_ = true;
}

void DatRecordReader::take_pending(DatRecord& record) {
  // The swap reuses both buffers and leaves the caller's old text in pending_, so have_pending_
  // alone tells whether a record is waiting.
  record.text.swap(pending_);
  record.line = pending_line_;
  record.stray = false;
  record.too_long = pending_too_long_;
  have_pending_ = false;
}

bool DatRecordReader::next(DatRecord& record) {
  std::string_view line;
  for (;;) {
    if (!lines_.next(line)) {
      // After a read error the waiting record is dropped, as its continuation lines may be lost.
      if (!have_pending_ || lines_.failed()) return false;
      take_pending(record);
      break;
    }
    if (starts_record(line)) {
      if (have_pending_) {
        // Handed over first, since begin_pending() overwrites the same members.
        take_pending(record);
        begin_pending(line);
        break;
      }
      begin_pending(line);
      continue;
    }
    if (have_pending_) {
      // The 1 is the joining blank: with a bound of 10 and 6 characters held, a line of 3 fits and
      // one of 4 does not.
      if (lines_.too_long() || pending_.size() + 1 + line.size() > lines_.longest_line()) {
        pending_too_long_ = true;
      } else if (!line.empty()) {
        pending_.push_back(' ');
        pending_.append(line);
      }
      continue;
    }
    if (line.empty()) continue;
    record.text.assign(line);
    record.line = lines_.line_number();
    record.stray = true;
    record.too_long = lines_.too_long();
    break;
  }
  split_fields(record);
  return true;
}

}  // namespace keldrun::tools
