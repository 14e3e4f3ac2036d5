// SPDX-License-Identifier: MIT
// The split of a stored record line into its fields (see record_line.h).
#include "format/record_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace keldrun::format {

size_t split_record_fields(const char* begin, const char* end, std::string_view* field) {
  size_t n = 0;
  const char* start = begin;
  auto separator_at = [&](const char* p) {
    if (n < kFieldCount) field[n] = std::string_view(start, static_cast<size_t>(p - start));
    ++n;
    start = p + 1;
  };
  const char* p = begin;
  // Eight bytes at a time, each separator among them found by its bit in a mask: the builder
  // splits every line of a large records file.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kSeparators =
        0x0101010101010101ull * static_cast<unsigned char>(kFieldSeparator);
    for (; end - p >= 8; p += 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      const uint64_t x = word ^ kSeparators;  // a zero byte where a separator is
      // The top bit of each byte that is zero, exactly (no carry runs from byte to byte).
      for (uint64_t found = ~(((x & kLow7) + kLow7) | x | kLow7); found != 0; found &= found - 1) {
        separator_at(p + std::countr_zero(found) / 8);
      }
    }
  }
  for (; p != end; ++p) {
    if (*p == kFieldSeparator) separator_at(p);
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
