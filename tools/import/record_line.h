// One record of the builder's records file: fifteen cleaned fields, fitted so that the line
// (with the CR LF the door's files carry) stays shorter than 256 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace keldrun::tools {

constexpr std::size_t kRecordFieldCount = 15;
// Longest record line, without its line end, as the builder stores it (field 0 laid out in six
// characters): 253 characters and CR LF make 255 bytes.
constexpr std::size_t kLongestRecordLine = 253;

// The room of each field in the records this importer writes.
constexpr std::array<std::size_t, kRecordFieldCount> kImportFieldRoom = {
    6, 1, 40, 40, 1, 60, 38, 2, 6, 20, 5, 5, 5, 60, 20};

// The fifteen fields of one record as an importer makes them, before they are fitted and joined
// (the fields of a line read back are records::RecordFields).
struct ImportedRecord {
  std::array<std::string, kRecordFieldCount> field;
};

// The record's line, without its line end: every field cut to its room, and when the line would
// still be too long, the longest of the free texts (fields 13, 5, 2, 3, 6, 9, 14) cut further.
// The fields are expected to be cleaned text already (no "|" and no control bytes).
std::string record_line(ImportedRecord record);

// The cross-reference line "CALL|:|TARGET".
std::string cross_reference_line(const std::string& call, const std::string& target);

}  // namespace keldrun::tools
