// SPDX-License-Identifier: MIT
// The record dates' calendar (see calendar.h).
#include "format/calendar.h"

#include <cstdio>

namespace keldrun::format {

namespace {

// At most `width` characters of `text` read as a decimal number: leading blanks skipped,
// reading stops at the first character that is not a digit or at the end of the part.
int read_number_part(const char* text, int width) {
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  // A part that is empty, all blanks or starts with another character reads as 0, not as an error.
  int value = 0;
  while (i < width && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

// Length of `text`, counting at most `limit` characters.
int bounded_length(const char* text, int limit) {
  // The limit is tested before the byte, so a field without a NUL is never read past its width.
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

int february_length(int year) {
  return kMonthLengths[2] + (is_calendar_leap_year(year) ? 1 : 0);
}

}  // namespace

// Splits a field of two year digits and three day digits. "96060" with a year expanded to 1996
// gives day 60, which is 29 February. Nothing is validated here; is_valid_date_code does that for
// a date code.
RecordDate parse_record_date(const char* field, YearExpansion expand, int current_year) {
  RecordDate date;
  int year_part = bounded_length(field, 2);
  const auto two_digit = static_cast<int16_t>(read_number_part(field, year_part));
  date.year = expand(two_digit, current_year);
  const char* day_text = field + year_part;
  // A field that ends inside the year has no day part, so the day number is 0 and the date becomes
  // month 1, day 0.
  uint16_t day_number =
      year_part < 2
          ? 0
          : static_cast<uint16_t>(read_number_part(day_text, bounded_length(day_text, 3)));
  date_from_day_number(date.year, day_number, date.month, date.day);
  return date;
}

void date_from_day_number(int16_t year, uint16_t day_number, int16_t& month, int16_t& day) {
  month = 1;
  day = 0;
  int rest = day_number;
  if (rest <= kMonthLengths[1]) {
    day = static_cast<int16_t>(rest);
    return;
  }
  rest -= kMonthLengths[1];
  month = 2;
  int february = february_length(year);
  if (rest <= february) {
    day = static_cast<int16_t>(rest);
    return;
  }
  rest -= february;
  month = 3;
  for (int m = 3; m <= 12; ++m) {
    if (rest <= kMonthLengths[m]) {
      day = static_cast<int16_t>(rest);
      return;
    }
    rest -= kMonthLengths[m];
    // The month moves on before its length is tested, so day 366 of a 365-day year leaves the loop
    // with month 13.
    month = static_cast<int16_t>(m + 1);
  }
  // Past the last day of the year: month 13, day 0.
}

bool is_leap_year(int16_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

bool is_calendar_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Picks the latest year ending in yy that is not after the current one: in 2024, 24 gives 2024 and
// 25 gives 1925.
int16_t expand_year_backward(int16_t yy, int current_year) {
  int century = current_year / 100;
  auto cy = static_cast<uint16_t>(current_year % 100);
  int base = static_cast<uint16_t>(yy) <= cy ? century : century - 1;
  return static_cast<int16_t>(base * 100 + yy);
}

// The mirror case, never before the current year: in 2024, 24 gives 2024 and 23 gives 2123.
int16_t expand_year_forward(int16_t yy, int current_year) {
  int century = current_year / 100;
  auto cy = static_cast<uint16_t>(current_year % 100);
  int base = static_cast<uint16_t>(yy) >= cy ? century : century + 1;
  return static_cast<int16_t>(base * 100 + yy);
}

// 337 is the length of a year without February.
int days_in_door_year(int year) {
  return 337 + february_length(year);
}

// Inverse of date_from_day_number for real dates: 1 March 1996 is 31 + 29 + 1 = 61.
int day_number_in_door_calendar(int year, int month, int day) {
  int day_number = day;
  for (int m = 1; m < month; ++m) {
    day_number += m == 2 ? february_length(year) : kMonthLengths[m];
  }
  return day_number;
}

std::string date_code(int year, int day_number) {
  char text[16];
  // The remainders keep each part to its width for non-negative input: 2005 and day 7 give
  // "05007".
  std::snprintf(text, sizeof text, "%02d%03d", year % 100, day_number % 1000);
  return text;
}

bool is_valid_date_code(std::string_view text, YearExpansion expand, int current_year) {
  // The length is settled first, since the digits below are taken by fixed position.
  if (text.size() != static_cast<size_t>(kDateCodeLength)) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto two_digit = static_cast<int16_t>((text[0] - '0') * 10 + (text[1] - '0'));
  const int day_number = (text[2] - '0') * 100 + (text[3] - '0') * 10 + (text[4] - '0');
  // The century decides whether day 366 passes: "00366" is valid if 00 expands to 2000, but not if
  // it expands to 1900.
  return day_number >= 1 && day_number <= days_in_door_year(expand(two_digit, current_year));
}

}  // namespace keldrun::format
