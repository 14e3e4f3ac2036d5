// SPDX-License-Identifier: MIT
// Field reads and comparisons shared by the steps of the name search: the last name, its
// short form (cut at the first blank), the first name and the middle initial of a line.
#pragma once

#include <cstddef>

#include "format/record_layout.h"
#include "session/session_state.h"

namespace keldrun {

// Characters of a name field that the searches read: the length they compare.
constexpr int NAME_FIELD_MAX =
    static_cast<int>(format::record_field(format::kFieldLastName).compared);
static_assert(format::record_field(format::kFieldFirstName).compared ==
              format::record_field(format::kFieldLastName).compared);

// Field n of `line`, at most NAME_FIELD_MAX characters, into `out`; a missing field reads
// as the empty text.
void read_name_field(char out[NAME_FIELD_MAX + 1], const char* line, int n);

// The last-name field of `line` cut at its first blank (VAN DYKE and VAN HORN give VAN).
void read_short_last_name(char out[NAME_FIELD_MAX + 1], const char* line);

// The stored last name against the line's last name over the length of the stored one:
// 0 when the line's last name begins with it; above 0 when the line sorts before it.
int last_name_prefix_compare(const SessionState& state, const char* line);

// The last-name prefix comparison, then the whole first name: below 0 the line sorts after
// the wanted name, 0 the line carries it, above 0 the line sorts before it.
int name_compare(const SessionState& state, const char* line);

// The stored initial against the line's field 4 (at most one character), whole.
int initial_compare(const SessionState& state, const char* line);

// The stored names and initial with their lengths, taken once for a scan of many lines.
struct NameKey {
  explicit NameKey(const SessionState& state);
  const char* last_name;
  size_t last_name_length;
  const char* first_name;
  size_t first_name_room;  // with its NUL
  const char* initial;
  size_t initial_room;
};

// name_compare and initial_compare of one line, its fields found in one pass (by their
// signs: below 0, 0, above 0).
struct NameOrder {
  int name;
  int initial;
};
NameOrder name_and_initial_compare(const NameKey& key, const char* line);

// last_name_prefix_compare of `line`; when it is 0, the line's first name as read_name_field
// gives it is copied into `first` (the fields found in one pass, for the first-name pages'
// scans).
int last_name_prefix_and_first_name(const NameKey& key, const char* line,
                                    char first[NAME_FIELD_MAX + 1]);

}  // namespace keldrun
