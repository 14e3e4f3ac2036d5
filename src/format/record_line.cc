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
      fields.field[kFieldClass] == std::string_view(&kCrossReferenceMark, 1)) {
    fields.kind = LineKind::kCrossReference;
  }
  return fields;
}

}  // namespace keldrun::format
