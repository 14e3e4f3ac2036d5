// SPDX-License-Identifier: MIT
// Record lines of the four databases: the fifteen "|"-separated fields, the checks and
// normalising that the builder applies to each line of a records file, and the split of a
// stored line back into its fields.
//
// Records-file line (one a line, LF or CR LF ends, any order):
//   record:           fifteen fields separated by "|"; field 0 a call sign, typed (W1AW) or in the
//                     stored six-character layout ("W 1AW "); field 7 exactly two characters.
//   cross-reference:  CALL|:|TARGET (three fields); TARGET a call sign, stored compact.
// Refused: a NUL, CR or other control byte (0x00-0x1F, 0x7F), too few or too many fields, a
// field 0 (or target) that is no call sign, a record whose field 1 is ":" (it would read as a
// cross-reference), and a line whose stored form is longer than 253 characters (with its
// CR LF a line must stay shorter than 256 bytes). The letters of fields 0 to 8 are upper-cased.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/record_layout.h"
#include "format/record_line.h"
#include "records/call_sign.h"

namespace keldrun::tools::records {

using format::kCrossReferenceFieldCount;
using format::kFieldCount;
using format::kLongestStoredLine;  // characters, without the CR LF
using format::LineKind;
using format::RecordFields;
using format::split_stored_line;

// Every sort and index key is formed from fields 0 to 8 alone.
constexpr std::size_t kKeyFieldCount = format::kFieldZip + 1;

// One accepted records-file line, described over the text it was parsed from. The parse edits
// that text in place (upper case, compacted target); the stored line is the six-character
// call sign followed by text[rest_start, length). The builder holds one of these for every
// line of a large file, so it keeps little more than what the text cannot give back: the
// fields are found again in the text when they are needed (fields_of), and only the starts of
// the fields that sort and index keys are formed from are kept (key_fields_of), since each
// database the builder sorts needs them of every line. A line is at most 253 characters, so
// offsets into it fit in a byte.
struct ParsedLine {
  LineKind kind = LineKind::kRecord;
  char call[kCallSignLength] = {};
  uint8_t rest_start = 0;  // offset of the first "|"
  uint8_t length = 0;      // length of the edited text
  uint8_t field_count = 0;
  // Where fields 2 to 9 of a record start in the text (0 for a cross-reference).
  uint8_t key_field_start[kKeyFieldCount - 1] = {};

  std::size_t stored_length() const { return kCallSignLength + length - rest_start; }
};

// Checks and normalises one records-file line (`length` bytes, its line end already removed).
// True on success; otherwise `error` says why the line is refused (without file and line).
bool parse_records_line(char* text, std::size_t length, ParsedLine& out, std::string& error);

// The fields of a parsed line (field 0 is the stored call sign in `parsed.call`), split again
// from `text`.
RecordFields fields_of(const char* text, const ParsedLine& parsed);

// Fields 0 to 8 of a parsed line (the others empty, `count` 9 for a record), which every sort
// and index key is formed from: a record's from the starts kept in `parsed`, a
// cross-reference's split from the text.
RecordFields key_fields_of(const char* text, const ParsedLine& parsed);

}  // namespace keldrun::tools::records
