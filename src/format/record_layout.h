// SPDX-License-Identifier: MIT
// Record lines of the four database text files: fifteen "|"-separated fields on one DOS text
// line (CR LF), shorter than 256 bytes with its line end, so that the door's 512-byte reads
// always hold a whole line and every bisection step shrinks its window. The first line of
// each file is a header that no search compares. A cross-reference line is the stored call
// sign, then "|:|" and the target call sign in its written form.
#pragma once

#include <cstddef>
#include <string_view>

namespace keldrun::format {

enum RecordField : int {
  kFieldCallSign = 0,  // six characters: prefix field, digit, suffix field, blank-padded
  kFieldClass = 1,     // licence class, one character (":" marks a cross-reference)
  kFieldLastName = 2,
  kFieldFirstName = 3,
  kFieldInitial = 4,
  kFieldStreet = 5,
  kFieldCity = 6,
  kFieldState = 7,        // exactly two characters
  kFieldZip = 8,          // five digits, or a six-character postal code
  kFieldCallHistory = 9,  // shown under label 19
  kFieldLicensed = 10,    // YYDDD, a past date (label 13)
  kFieldExpires = 11,     // YYDDD, a future date (label 15)
  kFieldLastAction = 12,  // YYDDD, a past date (label 14)
  kFieldRemarks = 13,     // label 16
  kFieldSource = 14,      // label 17
};

constexpr size_t kFieldCount = 15;
constexpr size_t kCallSignLength = 6;
constexpr size_t kCrossReferenceFieldCount = 3;
// The field of a cross-reference line that holds its target (after the ":" of field 1).
constexpr size_t kCrossReferenceTarget = 2;
constexpr char kFieldSeparator = '|';

// Each field's name in messages, its room (the longest text a records file gives it: the
// importers cut a field to its room, the builder refuses a longer last name or initial), and
// the characters of it the door's searches compare with a key (0: none).
struct RecordFieldFormat {
  const char* name;
  size_t room;
  size_t compared;
};

constexpr RecordFieldFormat kRecordFields[kFieldCount] = {
    {"call sign", kCallSignLength, kCallSignLength},
    {"class", 1, 0},
    {"last name", 40, 40},
    {"first name", 40, 40},
    {"middle initial", 1, 0},
    {"street", 60, 0},
    {"city", 38, 38},
    {"state", 2, 2},
    {"ZIP or postal code", 6, 6},
    {"call history", 20, 0},
    {"licensed", 5, 0},
    {"expires", 5, 0},
    {"last action", 5, 0},
    {"remarks", 60, 0},
    {"source", 20, 0},
};

constexpr const RecordFieldFormat& record_field(RecordField field) {
  return kRecordFields[field];
}

// Characters a stored line may hold without its CR LF: with it, a line stays below 256.
constexpr size_t kLongestStoredLine = 253;
// Bytes counted for each line end in a database offset.
constexpr int kLineEndBytes = 2;
// The door reads a line with one read of this many bytes (its buffer holds one more, for the
// NUL after the line feed).
constexpr int LINE_READ_SIZE = 512;

// Where a cross-reference marks itself: the ":" after the six-character call sign and "|";
// its target begins after the "|" that follows the mark.
constexpr size_t kCrossReferenceMarkAt = kCallSignLength + 1;
constexpr std::string_view kCrossReferenceClass = ":";  // field 1 of a cross-reference
constexpr char kCrossReferenceMark = kCrossReferenceClass[0];
constexpr size_t kCrossReferenceTargetAt = kCrossReferenceMarkAt + 2;
// What stands between a cross-reference's call sign and its target.
constexpr std::string_view kCrossReferenceJoin = "|:|";
static_assert(kCrossReferenceJoin[0] == kFieldSeparator &&
              kCrossReferenceJoin[1] == kCrossReferenceMark &&
              kCrossReferenceJoin[2] == kFieldSeparator);

// Lengths over which the door's searches compare a field with the key.
constexpr size_t kLastNameCompared = record_field(kFieldLastName).compared;
constexpr size_t kZipCompared = record_field(kFieldZip).compared;
constexpr size_t kStateCompared = record_field(kFieldState).compared;
constexpr size_t kCityCompared = record_field(kFieldCity).compared;

// Longest texts the search keys can hold (the state file's rooms less their NUL).
constexpr size_t kLastNameKeyLength = 20;
constexpr size_t kFirstNameKeyLength = 11;
constexpr size_t kZipKeyLength = 6;
constexpr size_t kCityKeyLength = 40;  // the state code and the city

// Every field is read into a buffer of this many characters (and a NUL) for display.
constexpr size_t kDisplayFieldLength = 80;

// The call-sign order, in which the call-sign database is sorted and searched: the six
// characters taken at these positions (digit, suffix field, then prefix field).
constexpr int kCallSignOrder[kCallSignLength] = {2, 3, 4, 5, 0, 1};

}  // namespace keldrun::format
