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

int initial_compare(const SessionState& state, const char* line) {
  char initial[2];  // one character
  initial[0] = '\0';
  get_field(initial, line, format::kFieldInitial, 1);
  return std::strcmp(state.initial, initial);
}

}  // namespace keldrun
