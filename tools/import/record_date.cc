// Conversion of mm/dd/yyyy dates to the record line's YYDDD form (see record_date.h).
#include "import/record_date.h"

#include <cstdio>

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

bool real_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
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
  static const int kLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return "";
  int length = kLengths[month] + (month == 2 && real_leap_year(year) ? 1 : 0);
  if (day > length) return "";
  if (reading == DateReading::kPast && (year > current_year || year < current_year - 99)) {
    return "";
  }
  if (reading == DateReading::kFuture && (year < current_year || year > current_year + 99)) {
    return "";
  }
  bool door_leap = (year % 100) % 4 == 0;
  int day_number = day;
  for (int m = 1; m < month; ++m) day_number += kLengths[m] + (m == 2 && door_leap ? 1 : 0);
  char out[8];
  std::snprintf(out, sizeof out, "%02d%03d", year % 100, day_number);
  return out;
}

}  // namespace keldrun::tools
