// SPDX-License-Identifier: MIT
// The three one-line list layouts (name, city, ZIP): fixed columns written into a line of
// 78 blanks, each write ending where the next one may begin.
#include <cstdio>
#include <cstring>

#include "display/record_display.h"
#include "engine/database.h"
#include "format/call_sign.h"
#include "format/record_layout.h"

namespace keldrun {

namespace {

constexpr int kFieldMax = static_cast<int>(format::kDisplayFieldLength);
constexpr int kFieldRoom = kFieldMax + 1;
constexpr int kCallSignMax = static_cast<int>(format::kCallSignLength);
constexpr int kListNameMax = 30;   // characters of a first or last name a list line shows
constexpr int kNameTextRoom = 65;  // first name 30, initial 1, last name 30, three blanks

struct ListLine {
  char text[LIST_LINE_WIDTH + 1];
};

const char* take_field(char* field, const char* line, int n, int max) {
  field[0] = '\0';
  get_field(field, line, n, max);
  return field;
}

// One formatted write at a column counted from 1; it ends with a NUL, which the next write
// overwrites where it reaches it. Never writes past the line's room.
template <typename... Args>
void write_at(ListLine& list_line, int column, const char* format, Args... args) {
  size_t at = static_cast<size_t>(column - 1);
  std::snprintf(list_line.text + at, sizeof list_line.text - at, format, args...);
}

// Fills the line with blanks and writes the call sign, the class and the name text with
// the layout's name format.
void start_list_line(ListLine& list_line, const char* line, const char* name_format) {
  std::memset(list_line.text, ' ', LIST_LINE_WIDTH);
  list_line.text[LIST_LINE_WIDTH] = '\0';
  char field[kFieldRoom];
  take_field(field, line, format::kFieldCallSign, kCallSignMax);
  format::compact_call_sign(field);
  write_at(list_line, 1, "%6.6s  ", field);
  write_at(list_line, 9, "%1.1s  ", take_field(field, line, format::kFieldClass, 1));
  char first_name[kListNameMax + 1];
  char initial[2];
  char last_name[kListNameMax + 1];
  char name_text[kNameTextRoom];
  std::snprintf(name_text, sizeof name_text, "%s %s %s ",
                take_field(first_name, line, format::kFieldFirstName, kListNameMax),
                take_field(initial, line, format::kFieldInitial, 1),
                take_field(last_name, line, format::kFieldLastName, kListNameMax));
  write_at(list_line, 12, name_format, name_text);
}

}  // namespace

void print_name_list_line(const char* line) {
  ListLine list_line;
  start_list_line(list_line, line, "%-61.61s ");
  std::printf("%s\n", list_line.text);
}

void print_city_list_line(const char* line) {
  ListLine list_line;
  start_list_line(list_line, line, "%-31.31s ");
  char field[kFieldRoom];
  write_at(list_line, 44, "%-28.28s ", take_field(field, line, format::kFieldStreet, kFieldMax));
  take_field(field, line, format::kFieldZip, kFieldMax);
  if (std::strlen(field) == 6) {
    write_at(list_line, 72, "%3.3s %3.3s", field, field + 3);
  } else {
    write_at(list_line, 73, "%-5.5s", field);
  }
  std::printf("%s\n", list_line.text);
}

void print_zip_list_line(const char* line) {
  ListLine list_line;
  start_list_line(list_line, line, "%-26.26s ");
  char field[kFieldRoom];
  write_at(list_line, 39, "%-23.23s ", take_field(field, line, format::kFieldStreet, kFieldMax));
  write_at(list_line, 63, "%-16.16s", take_field(field, line, format::kFieldCity, kFieldMax));
  std::printf("%s\n", list_line.text);
}

}  // namespace keldrun
