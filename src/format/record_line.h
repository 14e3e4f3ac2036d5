// SPDX-License-Identifier: MIT
// The split of a stored record line (record_layout.h) into its "|"-separated fields, as the
// tools read the lines they write, check and index: views into the line's text, one tight
// pass; and the join of fields into a line, as the tools write them. (The door takes its
// fields one at a time with get_field, by its own rules for a missing field.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/record_layout.h"

namespace keldrun::format {

enum class LineKind : uint8_t { kRecord, kCrossReference };

// The fields of one line as views into its text. A line with fewer fields than `count`
// leaves the others empty.
struct RecordFields {
  LineKind kind = LineKind::kRecord;
  size_t count = 0;
  std::array<std::string_view, kFieldCount> field{};
};

// Splits [begin, end) at every "|": the first kFieldCount fields go to `field`; returns the
// number of fields the text has (more than kFieldCount when it has too many).
size_t split_record_fields(const char* begin, const char* end, std::string_view* field);

// Splits a stored line (without line end) into its fields; more than fifteen fields count as
// fifteen with `count` telling the real number. A line of three fields whose field 1 is ":"
// is a cross-reference.
RecordFields split_stored_line(std::string_view line);

// The fields joined with "|" into a record line, without line end; the fields are taken as
// they are (no "|" inside them, each within its room).
std::string join_record_fields(const std::array<std::string, kFieldCount>& field);

// The cross-reference line "CALL|:|TARGET", without line end.
std::string cross_reference_line(std::string_view call, std::string_view target);

}  // namespace keldrun::format
