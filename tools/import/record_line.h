// One record of the builder's records file: fifteen cleaned fields, fitted so that the line
// (with the CR LF the door's files carry) stays shorter than 256 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "format/record_layout.h"

namespace keldrun::tools {

constexpr std::size_t kRecordFieldCount = format::kFieldCount;
// Longest record line, without its line end, as the builder stores it (field 0 laid out in six
// characters): 253 characters and CR LF make 255 bytes.
constexpr std::size_t kLongestRecordLine = format::kLongestStoredLine;

// The room of field `field` in the records the importers write (format/record_layout.h).
constexpr std::size_t import_room(format::RecordField field) {
  return format::record_field(field).room;
}

// The fifteen fields of one record as an importer makes them, before they are fitted and joined
// (the fields of a line read back are records::RecordFields).
struct ImportedRecord {
  std::array<std::string, kRecordFieldCount> field;
};

// The record's line, without its line end: every field cut to its room, and when the line would
// still be too long, the longest of the free texts (remarks, street, last name, first name,
// city, call history, source) cut further.
// The fields are expected to be cleaned text already (no "|" and no control bytes).
std::string record_line(ImportedRecord record);

// The cross-reference line "CALL|:|TARGET".
std::string cross_reference_line(const std::string& call, const std::string& target);

}  // namespace keldrun::tools
