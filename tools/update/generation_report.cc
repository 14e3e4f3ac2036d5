// SPDX-License-Identifier: MIT
// The lines of an update's generation report (see generation_report.h).
#include "update/generation_report.h"

#include "platform/file_status.h"

namespace keldrun::tools::update {

// Turns a filled GenerationReport into plain text, one fact a line. report_text writes the build
// time, inputs, counts, changes and rejects in that order, and passes paths, source names and the
// changes line through report_safe_text, which swaps control bytes one for one so that the text
// stays on its line.
std::string report_safe_text(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative there and turn into "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

std::string report_text(const GenerationReport& report) {
  std::string text = "built: " + platform::utc_time_text(report.built_seconds) + "\n";
  for (const ReportInput& input : report.inputs) {
    text += "input: " + input.label + " " + report_safe_text(input.path);
    if (input.known) {
      text += ", " + std::to_string(input.size) + " bytes, changed " +
              platform::utc_time_text(input.modified_seconds);
    }
    if (!input.created.empty()) text += ", created " + report_safe_text(input.created);
    text += "\n";
  }
  text += "records: " + std::to_string(report.records);
  if (!report.records_by_source.empty()) {
    // Opens the bracket once, then turns into a comma: "records: 7 (A 5, B 2)".
    const char* separator = " (";
    for (const auto& [source, count] : report.records_by_source) {
      text += separator + report_safe_text(source) + " " + std::to_string(count);
      separator = ", ";
    }
    text += ")";
  }
  text += "; cross-references: " + std::to_string(report.cross_references) + "\n";
  text += report_safe_text(report.changes) + "\n";
  for (const ReportRejects& rejects : report.rejects) {
    text += "rejects: " + rejects.label + " " + report_safe_text(rejects.path) + " (" +
            std::to_string(rejects.rows) + (rejects.rows == 1 ? " row)\n" : " rows)\n");
  }
  return text;
}

}  // namespace keldrun::tools::update
