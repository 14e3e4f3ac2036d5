// Pipe-delimited records with continuation lines (see dat_records.h).
#include "import/dat_records.h"

namespace keldrun::tools {

// Joins physical lines into whole records and splits them into fields. A record is complete only
// when the next one starts or the input ends, so next() holds the latest start in pending_ and
// returns the one before it. Lines ahead of the first record come back singly, marked stray.
DatRecordReader::DatRecordReader(LineReader& lines, std::string_view type)
    : lines_(lines), prefix_(std::string(type) + "|") {}

bool DatRecordReader::starts_record(std::string_view line) const {
  return line.substr(0, prefix_.size()) == prefix_ ||
         line == std::string_view(prefix_).substr(0, prefix_.size() - 1);
}

bool DatRecordReader::next(DatRecord& record) {
  std::string_view line;
  for (;;) {
    if (!lines_.next(line)) {
      // After a read error the pending record is dropped, since its continuation lines may be
      // missing.
      if (!have_pending_ || lines_.failed()) return false;
      record.text.swap(pending_);
      record.line = pending_line_;
      record.stray = false;
      have_pending_ = false;
      break;
    }
    if (starts_record(line)) {
      if (have_pending_) {
        record.text.swap(pending_);
        record.line = pending_line_;
        record.stray = false;
        pending_.assign(line);
        pending_line_ = lines_.line_number();
        break;
      }
      pending_.assign(line);
      pending_line_ = lines_.line_number();
      have_pending_ = true;
      continue;
    }
    if (have_pending_) {
      if (!line.empty()) {
        pending_.push_back(' ');
        pending_.append(line);
      }
      continue;
    }
    if (line.empty()) continue;
    record.text.assign(line);
    record.line = lines_.line_number();
    record.stray = true;
    break;
  }
  // The fields are views into record.text, so they are rebuilt after the text has its final value
  // and hold only until it changes.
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
  return true;
}

}  // namespace keldrun::tools
