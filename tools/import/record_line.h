// SPDX-License-Identifier: MIT
// One record of the builder's records file: fifteen cleaned fields, fitted so that the line
// (with the CR LF the door's files carry) stays shorter than 256 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "format/record_layout.h"

namespace keldrun::tools {

// The fifteen fields of one record as an importer makes them, before they are fitted and joined
// (the fields of a line read back are records::RecordFields).
struct ImportedRecord {
  std::array<std::string, format::kFieldCount> field;
};

// The record's line, without its line end: every field cut to its room (format::kRecordFields),
// and when the line would still be longer than the builder stores (format::kLongestStoredLine,
// with field 0 counted in its six-character layout), the longest of the free texts (remarks,
// street, last name, first name, city, call history, source) cut further. The fields are expected
// to be cleaned text already (no "|" and no control bytes).
std::string record_line(ImportedRecord record);

}  // namespace keldrun::tools
