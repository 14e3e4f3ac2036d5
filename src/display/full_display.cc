// The full display of a record line: call sign and class, name, address, the optional
// text and date lines with their catalogue captions, closed by the white-pages line.
#include <cstdio>
#include <cstring>

#include "display/record_display.h"
#include "display/white_pages.h"
#include "engine/database.h"
#include "format/calendar.h"
#include "format/call_sign.h"
#include "format/record_layout.h"
#include "platform/process.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/messages.h"

namespace keldrun {

namespace {

using namespace format;

constexpr int kFieldMax = static_cast<int>(kDisplayFieldLength);
constexpr int kFieldRoom = kFieldMax + 1;

constexpr int kCallSignMax = static_cast<int>(kCallSignLength);
constexpr int kClassFieldMax = 6;  // the class line shows at most six characters

// Field n of the line into the field buffer; a missing field reads empty.
const char* take_field(char (&field)[kFieldRoom], const LineFields& line, int n, int max) {
  line.copy(field, n, max);
  return field;
}

void print_optional_text(DoorRun& run, const LineFields& line, int n, Label label) {
  char field[kFieldRoom];
  if (take_field(field, line, n, kFieldMax)[0] == '\0') return;
  run.catalogue.print_label(label);
  std::printf("%s\n", field);
}

void print_optional_date(DoorRun& run, const LineFields& line, int n, Label label,
                         YearExpansion expand, int current_year) {
  char field[kFieldRoom];
  if (take_field(field, line, n, kFieldMax)[0] == '\0') return;
  run.catalogue.print_label(label);
  RecordDate date = parse_record_date(field, expand, current_year);
  if (date.month > 12) {
    // A day number past the end of its year has no month name: the date as stored.
    std::printf("%s\n", field);
    return;
  }
  run.catalogue.print_label(month_label(date.month));
  std::printf("%d, %02d\n", date.day, date.year);
}

}  // namespace

void show_record(DoorRun& run, const char* line, KeptWhitePagesFiles* white_pages) {
  show_record_in_year(run, line, platform::current_year(), white_pages);
}

void show_record_in_year(DoorRun& run, const char* text, int current_year,
                         KeptWhitePagesFiles* white_pages) {
  const LineFields line(text);
  char field[kFieldRoom];
  // The compacted call sign heads the display and keys its white-pages line.
  take_field(field, line, kFieldCallSign, kCallSignMax);
  format::compact_call_sign(field);
  char call_sign[kCallSignMax + 1];
  std::memcpy(call_sign, field, sizeof call_sign);
  std::printf("\n%s   ", call_sign);
  std::printf("%s\n", take_field(field, line, kFieldClass, kClassFieldMax));
  std::printf("%s ", take_field(field, line, kFieldFirstName, kFieldMax));
  std::printf("%s ", take_field(field, line, kFieldInitial, kFieldMax));
  std::printf("%s\n", take_field(field, line, kFieldLastName, kFieldMax));
  std::printf("%s\n", take_field(field, line, kFieldStreet, kFieldMax));
  std::printf("%s, ", take_field(field, line, kFieldCity, kFieldMax));
  std::printf("%s    ", take_field(field, line, kFieldState, kFieldMax));
  take_field(field, line, kFieldZip, kFieldMax);
  if (std::strlen(field) == 6) {
    std::printf("%3.3s %3.3s\n", field, field + 3);
  } else {
    std::printf("%s\n", field);
  }
  print_optional_text(run, line, kFieldCallHistory, kLabelCallHistory);
  print_optional_date(run, line, kFieldLicensed, kLabelLicensed, expand_year_backward,
                      current_year);
  print_optional_date(run, line, kFieldLastAction, kLabelLastAction, expand_year_backward,
                      current_year);
  print_optional_date(run, line, kFieldExpires, kLabelExpires, expand_year_forward, current_year);
  print_optional_text(run, line, kFieldRemarks, kLabelRemarks);
  print_optional_text(run, line, kFieldSource, kLabelSource);
  print_white_pages_line(run, call_sign, white_pages);
}

}  // namespace keldrun
