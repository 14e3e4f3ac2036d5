// SPDX-License-Identifier: MIT
// Field reads and comparisons of the name search (see name_fields.h).
#include "lookup/name_fields.h"

#include <cstring>

#include "engine/database.h"
#include "format/record_layout.h"

namespace keldrun {

// Compares the stored search texts with the fields of one database line, the stored text first, so
// a positive result means the line sorts earlier. The last name decides before the first name; the
// initial is compared separately.
void read_name_field(char out[NAME_FIELD_MAX + 1], const char* line, int n) {
  out[0] = '\0';
  get_field(out, line, n, NAME_FIELD_MAX);
}

void read_short_last_name(char out[NAME_FIELD_MAX + 1], const char* line) {
  read_name_field(out, line, format::kFieldLastName);
  char* blank = std::strchr(out, ' ');
  if (blank != nullptr) *blank = '\0';
}

int last_name_prefix_compare(const SessionState& state, const char* line) {
  char last[NAME_FIELD_MAX + 1];
  read_name_field(last, line, format::kFieldLastName);
  // SMITH gives 0 against SMITHERS, and an empty stored name gives 0 against every line.
  return std::strncmp(state.last_name, last, std::strlen(state.last_name));
}

int name_compare(const SessionState& state, const char* line) {
  int c1 = last_name_prefix_compare(state, line);
  if (c1 != 0) return c1;
  char first[NAME_FIELD_MAX + 1];
  read_name_field(first, line, format::kFieldFirstName);
  return std::strcmp(state.first_name, first);
}

namespace {

bool ends_field(char c) {
  return field_byte(c) != FieldByte::kInside;
}

// `wanted` against the field that begins at `field` cut after `max` characters, as strncmp
// over the first `length` characters compares them (only the sign counts).
int compare_with_field(const char* wanted, size_t length, const char* field, int max) {
  for (size_t i = 0; i < length; ++i) {
    const char at = static_cast<int>(i) < max && !ends_field(field[i]) ? field[i] : '\0';
    if (wanted[i] != at) {
      return static_cast<unsigned char>(wanted[i]) < static_cast<unsigned char>(at) ? -1 : 1;
    }
    if (at == '\0') return 0;
  }
  return 0;
}

}  // namespace

NameKey::NameKey(const SessionState& state)
    : last_name(state.last_name),
      last_name_length(std::strlen(state.last_name)),
      first_name(state.first_name),
      first_name_room(std::strlen(state.first_name) + 1),
      initial(state.initial),
      initial_room(std::strlen(state.initial) + 1) {}

namespace {

// The starts of fields 2, 3 and 4 of `line` in one pass; a field that the line lacks reads
// empty.
struct NameFieldStarts {
  explicit NameFieldStarts(const char* line) {
    const char* p = line;
    for (int n = 0; n <= format::kFieldInitial; ++n) {
      if (n >= format::kFieldLastName) at[n - format::kFieldLastName] = p;
      p = field_end(p);
      if (*p != format::kFieldSeparator) break;
      ++p;
    }
  }
  static constexpr char kEmpty[] = "";
  const char* at[3] = {kEmpty, kEmpty, kEmpty};
  const char* last_name() const { return at[0]; }
  const char* first_name() const { return at[1]; }
  const char* initial() const { return at[2]; }
};

}  // namespace

NameOrder name_and_initial_compare(const NameKey& key, const char* line) {
  const NameFieldStarts fields(line);
  NameOrder order;
  order.name =
      compare_with_field(key.last_name, key.last_name_length, fields.last_name(), NAME_FIELD_MAX);
  if (order.name == 0) {
    order.name = compare_with_field(key.first_name, key.first_name_room, fields.first_name(),
                                    NAME_FIELD_MAX);
  }
  order.initial = compare_with_field(key.initial, key.initial_room, fields.initial(), 1);
  return order;
}

int last_name_prefix_and_first_name(const NameKey& key, const char* line,
                                    char first[NAME_FIELD_MAX + 1]) {
  const NameFieldStarts fields(line);
  const int order =
      compare_with_field(key.last_name, key.last_name_length, fields.last_name(), NAME_FIELD_MAX);
  if (order != 0) return order;
  const char* from = fields.first_name();
  int length = 0;
  while (length < NAME_FIELD_MAX && !ends_field(from[length])) ++length;
  std::memcpy(first, from, static_cast<size_t>(length));
  first[length] = '\0';
  return 0;
}

int initial_compare(const SessionState& state, const char* line) {
  char initial[2];  // one character
  initial[0] = '\0';
  get_field(initial, line, format::kFieldInitial, 1);
  return std::strcmp(state.initial, initial);
}

}  // namespace keldrun
