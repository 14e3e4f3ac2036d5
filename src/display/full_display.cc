// SPDX-License-Identifier: MIT
// The full display of a record line: call sign and class, name, address, the optional
// text and date lines with their catalogue captions, closed by the white-pages line.
#include <cstdint>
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

// The display's own text between two catalogue captions, gathered and written at once: the
// bytes printf would write for "%s" and "%d", without a format parsed and a write made for
// each of its dozen pieces. Written before every caption (which the catalogue prints itself)
// and at the end, so that the bytes go out in the display's order.
class DisplayText {
 public:
  ~DisplayText() { write(); }
  void add(const char* text) { add(text, std::strlen(text)); }
  void add(const char* text, size_t length) {
    if (length > sizeof text_ - used_) write();
    if (length > sizeof text_) {
      std::fwrite(text, 1, length, stdout);
      return;
    }
    std::memcpy(text_ + used_, text, length);
    used_ += length;
  }
  void add_char(char c) { add(&c, 1); }
  void add_line(const char* text) {
    add(text);
    add_char('\n');
  }
  // `value` as printf's "%0*d" with `width` writes it: zeros after the sign up to the width.
  void add_number(int value, int width) {
    char digits[16];
    int at = sizeof digits;
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
      digits[--at] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    int length = static_cast<int>(sizeof digits) - at + (value < 0 ? 1 : 0);
    if (value < 0) add_char('-');
    for (; length < width; ++length) add_char('0');
    add(digits + at, sizeof digits - static_cast<size_t>(at));
  }
  void write() {
    if (used_ > 0) std::fwrite(text_, 1, used_, stdout);
    used_ = 0;
  }

 private:
  char text_[512];
  size_t used_ = 0;
};

void print_optional_text(DoorRun& run, DisplayText& out, const LineFields& line, int n,
                         Label label) {
  char field[kFieldRoom];
  if (take_field(field, line, n, kFieldMax)[0] == '\0') return;
  out.write();
  run.catalogue.print_label(label);
  out.add_line(field);
}

void print_optional_date(DoorRun& run, DisplayText& out, const LineFields& line, int n, Label label,
                         YearExpansion expand, int current_year) {
  char field[kFieldRoom];
  if (take_field(field, line, n, kFieldMax)[0] == '\0') return;
  out.write();
  run.catalogue.print_label(label);
  RecordDate date = parse_record_date(field, expand, current_year);
  if (date.month > 12) {
    // A day number past the end of its year has no month name: the date as stored.
    out.add_line(field);
    return;
  }
  run.catalogue.print_label(month_label(date.month));
  out.add_number(date.day, 0);
  out.add(", ", 2);
  out.add_number(date.year, 2);
  out.add_char('\n');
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
  DisplayText out;
  out.add_char('\n');
  out.add(call_sign);
  out.add("   ", 3);
  out.add_line(take_field(field, line, kFieldClass, kClassFieldMax));
  out.add(take_field(field, line, kFieldFirstName, kFieldMax));
  out.add_char(' ');
  out.add(take_field(field, line, kFieldInitial, kFieldMax));
  out.add_char(' ');
  out.add_line(take_field(field, line, kFieldLastName, kFieldMax));
  out.add_line(take_field(field, line, kFieldStreet, kFieldMax));
  out.add(take_field(field, line, kFieldCity, kFieldMax));
  out.add(", ", 2);
  out.add(take_field(field, line, kFieldState, kFieldMax));
  out.add("    ", 4);
  take_field(field, line, kFieldZip, kFieldMax);
  if (std::strlen(field) == 6) {
    // "%3.3s %3.3s": its first three characters, a blank, its last three.
    out.add(field, 3);
    out.add_char(' ');
    out.add_line(field + 3);
  } else {
    out.add_line(field);
  }
  print_optional_text(run, out, line, kFieldCallHistory, kLabelCallHistory);
  print_optional_date(run, out, line, kFieldLicensed, kLabelLicensed, expand_year_backward,
                      current_year);
  print_optional_date(run, out, line, kFieldLastAction, kLabelLastAction, expand_year_backward,
                      current_year);
  print_optional_date(run, out, line, kFieldExpires, kLabelExpires, expand_year_forward,
                      current_year);
  print_optional_text(run, out, line, kFieldRemarks, kLabelRemarks);
  print_optional_text(run, out, line, kFieldSource, kLabelSource);
  out.write();
  print_white_pages_line(run, call_sign, white_pages);
}

}  // namespace keldrun
