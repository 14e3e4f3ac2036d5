// SPDX-License-Identifier: MIT
// Checking, normalising and splitting record lines (see record_fields.h).
#include "records/record_fields.h"

#include <cstdio>
#include <cstring>

#include "records/record_validation.h"

namespace keldrun::tools::records {

namespace {

constexpr std::size_t kUpperCasedFields =
    format::kFieldZip + 1;  // fields 0 to 8 are compared with typed text

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

std::string control_byte_error(unsigned char c, std::size_t column) {
  char text[64];
  if (c == 0) {
    std::snprintf(text, sizeof text, "NUL byte at column %zu", column);
  } else if (c == '\r') {
    std::snprintf(text, sizeof text, "CR byte inside the line at column %zu", column);
  } else {
    std::snprintf(text, sizeof text, "control byte 0x%02X at column %zu", c, column);
  }
  return text;
}

std::string field_count_error(std::size_t count) {
  char text[96];
  std::snprintf(text, sizeof text, "%s fields (%zu; a record has %zu, a cross-reference %zu)",
                count < kFieldCount ? "too few" : "too many", count, kFieldCount,
                kCrossReferenceFieldCount);
  return text;
}

}  // namespace

bool parse_records_line(char* text, std::size_t length, ParsedLine& out, std::string& error) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_control(c)) {
      error = control_byte_error(c, i + 1);
      return false;
    }
  }
  // The stored form is never shorter than the line (field 0 grows to six characters).
  if (length > kLongestStoredLine) {
    error = "record longer than " + std::to_string(kLongestStoredLine) + " characters (" +
            std::to_string(length) + ")";
    return false;
  }
  const RecordFields split = split_stored_line(std::string_view(text, length));
  const std::size_t count = split.count;
  auto field = [&](std::size_t n) { return split.field[n]; };
  // Where field `n` starts in the text (the line is within the length limit, so a byte holds it).
  auto field_start = [&](std::size_t n) {
    return static_cast<uint8_t>(split.field[n].data() - text);
  };
  bool cross_reference = split.kind == LineKind::kCrossReference;
  if (count != kFieldCount && !cross_reference) {
    if (count >= 2 && field(format::kFieldClass) == format::kCrossReferenceClass) {
      error = "cross-reference with " + std::to_string(count) + " fields (it is CALL|:|TARGET)";
    } else {
      error = field_count_error(count);
    }
    return false;
  }
  out.kind = cross_reference ? LineKind::kCrossReference : LineKind::kRecord;
  out.field_count = static_cast<uint8_t>(count);
  if (!parse_call_sign(field(format::kFieldCallSign), out.call)) {
    error = "field 0 \"" + std::string(field(format::kFieldCallSign)) + "\" is not a call sign";
    return false;
  }
  char target[kCallSignLength];
  if (cross_reference && !parse_call_sign(field(format::kCrossReferenceTarget), target)) {
    error = "cross-reference target \"" + std::string(field(format::kCrossReferenceTarget)) +
            "\" is not a call sign";
    return false;
  }
  if (!cross_reference) {
    if (field(format::kFieldClass) == format::kCrossReferenceClass) {
      error = "field 1 is \":\", which marks a cross-reference";
      return false;
    }
    if (field(format::kFieldState).size() != format::record_field(format::kFieldState).room) {
      error = "state code \"" + std::string(field(format::kFieldState)) +
              "\" (field 7) is not two characters";
      return false;
    }
    RecordFields values;
    values.count = count;
    for (std::size_t n = 0; n < kFieldCount; ++n) values.field[n] = field(n);
    if (!record_values_valid(values, error)) return false;
  }
  // Every check is made before the text is edited, so that a refused line keeps its bytes.
  std::string compact = cross_reference ? written_call_sign(target) : std::string();
  std::size_t edited_length =
      cross_reference ? field_start(format::kCrossReferenceTarget) + compact.size() : length;
  std::size_t stored_length =
      kCallSignLength + edited_length - (field_start(format::kFieldClass) - 1u);
  if (stored_length > kLongestStoredLine) {
    error = "record longer than " + std::to_string(kLongestStoredLine) + " characters (" +
            std::to_string(stored_length) + " as stored)";
    return false;
  }
  if (cross_reference) {
    // The door reads the target as typed text: store it compact, in place (it only shrinks).
    std::memcpy(text + field_start(format::kCrossReferenceTarget), compact.data(), compact.size());
  } else {
    std::size_t upper_end = field_start(kUpperCasedFields) - 1u;  // end of field 8
    for (std::size_t i = 0; i < upper_end; ++i) {
      if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
  }
  out.length = static_cast<uint8_t>(edited_length);
  out.rest_start = static_cast<uint8_t>(field_start(format::kFieldClass) - 1u);
  for (std::size_t n = 0; n + 1 < kKeyFieldCount; ++n) {
    out.key_field_start[n] = cross_reference ? 0 : field_start(format::kFieldLastName + n);
  }
  return true;
}

RecordFields fields_of(const char* text, const ParsedLine& parsed) {
  // The text from the first "|" on holds fields 1 on; field 0 is the stored call sign.
  RecordFields fields;
  fields.kind = parsed.kind;
  fields.count = format::split_record_fields(text + parsed.rest_start, text + parsed.length,
                                             fields.field.data());
  fields.field[format::kFieldCallSign] = std::string_view(parsed.call, kCallSignLength);
  return fields;
}

RecordFields key_fields_of(const char* text, const ParsedLine& parsed) {
  if (parsed.kind == LineKind::kCrossReference) return fields_of(text, parsed);
  RecordFields fields;
  fields.kind = parsed.kind;
  // Field n (1 to 8) runs from its start to the "|" before the next one.
  const uint8_t* start = parsed.key_field_start;
  auto field = [&](std::size_t begin, std::size_t next) {
    return std::string_view(text + begin, next - 1 - begin);
  };
  fields.field[format::kFieldClass] = field(parsed.rest_start + 1u, start[0]);
  for (std::size_t n = format::kFieldLastName; n < kKeyFieldCount; ++n) {
    fields.field[n] =
        field(start[n - format::kFieldLastName], start[n + 1 - format::kFieldLastName]);
  }
  fields.field[format::kFieldCallSign] = std::string_view(parsed.call, kCallSignLength);
  fields.count = kKeyFieldCount;
  return fields;
}

}  // namespace keldrun::tools::records
