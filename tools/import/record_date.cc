// SPDX-License-Identifier: MIT
// Conversion of mm/dd/yyyy dates to the record line's YYDDD form (see record_date.h).
#include "import/record_date.h"

#include "format/calendar.h"

namespace keldrun::tools {
namespace {

bool read_number(std::string_view text, int& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string record_date(std::string_view text, DateReading reading, int current_year) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return "";
  int month = 0, day = 0, year = 0;
  if (!read_number(text.substr(0, 2), month) || !read_number(text.substr(3, 2), day) ||
      !read_number(text.substr(6, 4), year)) {
    return "";
  }
  if (month < 1 || month > 12 || day < 1) return "";
  // The filed date is checked in the real calendar; its day number is then counted in the
  // door's, which reads it back.
  int length =
      format::kMonthLengths[month] + (month == 2 && format::is_calendar_leap_year(year) ? 1 : 0);
  if (day > length) return "";
  if (reading == DateReading::kPast && (year > current_year || year < current_year - 99)) {
    return "";
  }
  if (reading == DateReading::kFuture && (year < current_year || year > current_year + 99)) {
    return "";
  }
  return format::date_code(year, format::day_number_in_door_calendar(year, month, day));
}

}  // namespace keldrun::tools
