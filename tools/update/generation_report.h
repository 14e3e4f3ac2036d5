// SPDX-License-Identifier: MIT
// The report an update leaves in the generation it builds (kReportFile): when it was built,
// from which inputs (each with its size and the time it last changed), how many records and
// cross-references each gave, what changed against the generation it replaced, and where
// the rejects lists went. `update` prints the same lines; `status` shows the report of the
// live and the previous generation. Plain text, one fact a line; the door never reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldrun::tools::update {

inline constexpr const char kReportFile[] = "keldrun-update.txt";

struct ReportInput {
  std::string label;  // "US dump", "Canadian list", "records file"
  std::string path;
  uint64_t size = 0;
  int64_t modified_seconds = 0;
  bool known = false;   // size and time could be read
  std::string created;  // the dump's own creation date, when its counts file was read
};

struct ReportRejects {
  std::string label;  // "US dump"
  std::string path;
  uint64_t rows = 0;  // rows listed (malformed and repaired)
};

struct GenerationReport {
  int64_t built_seconds = 0;
  std::vector<ReportInput> inputs;
  std::vector<std::pair<std::string, uint64_t>> records_by_source;
  uint64_t records = 0;
  uint64_t cross_references = 0;
  std::string changes;  // the "changes: ..." line
  std::vector<ReportRejects> rejects;
};

// The report's lines, each ending in "\n". Control characters in paths are shown as "?".
std::string report_text(const GenerationReport& report);

// `text` with every byte below 0x20 and the byte 0x7F shown as "?", as the report shows
// paths and input labels, so that a label can neither break a line of the report nor of the
// prints file.
std::string report_safe_text(const std::string& text);

}  // namespace keldrun::tools::update
