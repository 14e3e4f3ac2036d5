// SPDX-License-Identifier: MIT
// The records file as the builder holds it: the whole file in one buffer, and for every line
// either its parsed description (over the buffer, which the parse edits in place) or the reason
// it was refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "records/record_fields.h"

namespace keldrun::tools::build {

struct InputRecord {
  uint32_t text_offset = 0;  // where the line's text starts in the buffer
  records::ParsedLine parsed;
};

struct RejectedLine {
  uint64_t line_number = 0;  // counted from 1
  uint64_t offset = 0;       // of the line's text in the buffer
  uint64_t length = 0;       // without the line end
  std::string reason;
};

struct RecordsInput {
  std::unique_ptr<char[]> text;
  uint64_t size = 0;
  std::vector<InputRecord> records;  // records and cross-references, in file order
  std::vector<RejectedLine> rejected;
  uint64_t cross_references = 0;
  uint64_t blank_lines = 0;

  const char* line_text(const InputRecord& record) const { return text.get() + record.text_offset; }
};

// The number of threads the build parses and sorts with: the machine's processors, at most 8.
unsigned build_threads();

// Reads the whole file. False with `error` set when it cannot be read, is too large, or holds
// a Ctrl-Z with bytes after it.
bool read_records_file(const std::string& path, RecordsInput& input, std::string& error);

// A cross-reference warning: the line and what it says.
struct WarnedLine {
  uint64_t line_number = 0;
  std::string reason;
};

// Moves every cross-reference that names its own call sign or goes round a cycle from
// input.records to input.rejected; lists those that name a call sign with no line in
// `warnings`.
void check_cross_references(RecordsInput& input, std::vector<WarnedLine>& warnings);

// Splits the buffer into lines (LF or CR LF; the last line may lack its end; empty lines are
// skipped) and parses each.
void parse_records(RecordsInput& input, cli::ProgressBar& progress);

}  // namespace keldrun::tools::build
