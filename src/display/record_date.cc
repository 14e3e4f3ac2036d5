// Stored dates of the full display: a two-digit year and a day of the year, turned into a
// month and a day, and the two-digit year expanded around the current year.
#include "display/record_display.h"

namespace keldrun {

namespace {

constexpr int16_t MONTH_LENGTHS[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// At most `width` characters of `text` read as a decimal number: leading blanks skipped,
// reading stops at the first character that is not a digit or at the end of the part.
int read_number_part(const char* text, int width) {
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  int value = 0;
  while (i < width && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

// Length of `text`, counting at most `limit` characters.
int bounded_length(const char* text, int limit) {
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

}  // namespace

RecordDate parse_record_date(const char* field) {
  RecordDate date;
  int year_part = bounded_length(field, 2);
  date.year = static_cast<int16_t>(read_number_part(field, year_part));
  const char* day_text = field + year_part;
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
  if (rest <= MONTH_LENGTHS[1]) {
    day = static_cast<int16_t>(rest);
    return;
  }
  rest -= MONTH_LENGTHS[1];
  month = 2;
  int february = MONTH_LENGTHS[2] + (is_leap_year(year) ? 1 : 0);
  if (rest <= february) {
    day = static_cast<int16_t>(rest);
    return;
  }
  rest -= february;
  month = 3;
  for (int m = 3; m <= 12; ++m) {
    if (rest <= MONTH_LENGTHS[m]) {
      day = static_cast<int16_t>(rest);
      return;
    }
    rest -= MONTH_LENGTHS[m];
    month = static_cast<int16_t>(m + 1);
  }
  // Past the last day of the year: month 13, day 0.
}

bool is_leap_year(int16_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int16_t expand_year_backward(int16_t yy, int current_year) {
  int century = current_year / 100;
  auto cy = static_cast<uint16_t>(current_year % 100);
  int base = static_cast<uint16_t>(yy) <= cy ? century : century - 1;
  return static_cast<int16_t>(base * 100 + yy);
}

int16_t expand_year_forward(int16_t yy, int current_year) {
  int century = current_year / 100;
  auto cy = static_cast<uint16_t>(current_year % 100);
  int base = static_cast<uint16_t>(yy) >= cy ? century : century + 1;
  return static_cast<int16_t>(base * 100 + yy);
}

}  // namespace keldrun
