// SPDX-License-Identifier: MIT
// The split of a stored record line into its fields (see record_line.h).
#include "format/record_line.h"

namespace keldrun::format {

size_t split_record_fields(const char* begin, const char* end, std::string_view* field) {
  size_t n = 0;
  const char* start = begin;
  for (const char* p = begin; p != end; ++p) {
    if (*p != kFieldSeparator) continue;
    if (n < kFieldCount) field[n] = std::string_view(start, static_cast<size_t>(p - start));
    ++n;
    start = p + 1;
  }
  if (n < kFieldCount) field[n] = std::string_view(start, static_cast<size_t>(end - start));
  return n + 1;
}

RecordFields split_stored_line(std::string_view line) {
  RecordFields fields;
  fields.count = split_record_fields(line.data(), line.data() + line.size(), fields.field.data());
  if (fields.count == kCrossReferenceFieldCount &&
      fields.field[kFieldClass] == kCrossReferenceClass) {
    fields.kind = LineKind::kCrossReference;
  }
  return fields;
}

std::string join_record_fields(const std::array<std::string, kFieldCount>& field) {
  std::size_t length = kFieldCount - 1;
  for (const std::string& text : field) length += text.size();
  std::string line;
  line.reserve(length);
  for (std::size_t n = 0; n < kFieldCount; ++n) {
    if (n > 0) line.push_back(kFieldSeparator);
    line += field[n];
  }
  return line;
}

std::string cross_reference_line(std::string_view call, std::string_view target) {
  std::string line;
  line.reserve(call.size() + kCrossReferenceJoin.size() + target.size());
  line += call;
  line += kCrossReferenceJoin;
  line += target;
  return line;
}

}  // namespace keldrun::format
