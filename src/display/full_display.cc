// The full display of a record line: call sign and class, name, address, the optional
// text and date lines with their catalogue captions, closed by the white-pages line.
#include <cstdio>
#include <cstring>

#include "display/record_display.h"
#include "display/white_pages.h"
#include "engine/database.h"
#include "platform/process.h"
#include "session/catalogue.h"

namespace keldrun {

namespace {

constexpr int kFieldRoom = 81;  // 80 characters and a NUL

constexpr int16_t kLabelFieldNine = 19;
constexpr int16_t kLabelFirstPastDate = 13;
constexpr int16_t kLabelSecondPastDate = 14;
constexpr int16_t kLabelFutureDate = 15;
constexpr int16_t kLabelFieldThirteen = 16;
constexpr int16_t kLabelFieldFourteen = 17;

// Field n of the line into the field buffer, emptied first so a missing field reads empty.
const char* take_field(char (&field)[kFieldRoom], const char* line, int n, int max) {
  field[0] = '\0';
  get_field(field, line, n, max);
  return field;
}

void print_optional_text(const char* line, int n, int16_t label) {
  char field[kFieldRoom];
  if (take_field(field, line, n, 80)[0] == '\0') return;
  print_label(label);
  std::printf("%s\n", field);
}

using YearExpansion = int16_t (*)(int16_t, int);

void print_optional_date(const char* line, int n, int16_t label, YearExpansion expand,
                         int current_year) {
  char field[kFieldRoom];
  if (take_field(field, line, n, 80)[0] == '\0') return;
  print_label(label);
  RecordDate date = parse_record_date(field);
  if (date.month > 12) {
    // A day number past the end of its year has no month name: the date as stored.
    std::printf("%s\n", field);
    return;
  }
  print_label(date.month);
  std::printf("%d, %02d\n", date.day, expand(date.year, current_year));
}

}  // namespace

void show_record(const char* line) {
  show_record_in_year(line, platform::current_year());
}

void show_record_in_year(const char* line, int current_year) {
  char field[kFieldRoom];
  take_field(field, line, 0, 6);
  compact_call_sign(field);
  std::printf("\n%s   ", field);
  std::printf("%s\n", take_field(field, line, 1, 6));
  std::printf("%s ", take_field(field, line, 3, 80));
  std::printf("%s ", take_field(field, line, 4, 80));
  std::printf("%s\n", take_field(field, line, 2, 80));
  std::printf("%s\n", take_field(field, line, 5, 80));
  std::printf("%s, ", take_field(field, line, 6, 80));
  std::printf("%s    ", take_field(field, line, 7, 80));
  take_field(field, line, 8, 80);
  if (std::strlen(field) == 6) {
    std::printf("%3.3s %3.3s\n", field, field + 3);
  } else {
    std::printf("%s\n", field);
  }
  print_optional_text(line, 9, kLabelFieldNine);
  print_optional_date(line, 10, kLabelFirstPastDate, expand_year_backward, current_year);
  print_optional_date(line, 12, kLabelSecondPastDate, expand_year_backward, current_year);
  print_optional_date(line, 11, kLabelFutureDate, expand_year_forward, current_year);
  print_optional_text(line, 13, kLabelFieldThirteen);
  print_optional_text(line, 14, kLabelFieldFourteen);
  take_field(field, line, 0, 6);
  compact_call_sign(field);
  print_white_pages_line(field);
}

}  // namespace keldrun
