// SPDX-License-Identifier: MIT
// Dates of the record lines: five characters "YYDDD", a two-digit year and the day of that
// year counted from 001 for 1 January, and the calendar the door reads them back with.
//
// Two-digit years are expanded around the current year: past dates (licensed, last action)
// into the hundred years up to it, future dates (expiry) into the hundred years from it. The
// day number is then read in the calendar of the year so formed: February has 29 days in a
// year divisible by 4, except in a century year not divisible by 400 (2100: "00" as an expiry
// read in 2026 has 365 days, while "00" as a licence date is 2000 and has 366). Day numbers
// written by the tools are counted in that same calendar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldrun::format {

constexpr int16_t kMonthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDateCodeLength = 5;

struct RecordDate {
  int16_t year = 0;   // the four-digit year the two stored digits expand to
  int16_t month = 0;  // 1 to 12; 13 past the end of the year
  int16_t day = 0;
};

// `current_year` is the four-digit year of the system date.
int16_t expand_year_backward(int16_t yy, int current_year);
int16_t expand_year_forward(int16_t yy, int current_year);

// How a date field's two-digit year is expanded: backward for past dates, forward for future.
using YearExpansion = int16_t (*)(int16_t yy, int current_year);

// The door's reading of a date field: characters 1 and 2 and characters 3 to 5 each read
// as a decimal number (leading blanks skipped, reading stops at the first other character);
// the year expanded with `expand`, and the day number read in that year's calendar.
RecordDate parse_record_date(const char* field, YearExpansion expand, int current_year);

// Month and day of day `day_number` of four-digit `year`; a day number past the year's end
// gives month 13 and day 0, day number 0 gives month 1 and day 0.
void date_from_day_number(int16_t year, uint16_t day_number, int16_t& month, int16_t& day);

// Divisible by 400, or by 4 and not by 100 (signed 16-bit), for a four-digit year.
bool is_leap_year(int16_t year);

// The same rule for a year held in an int, by which filed dates are checked.
bool is_calendar_leap_year(int year);

// The number of days of four-digit `year` (365 or 366).
int days_in_door_year(int year);

// The day number of `month` and `day` of four-digit `year`.
int day_number_in_door_calendar(int year, int month, int day);

// "YYDDD" for four-digit `year` and `day_number` (1 to 366).
std::string date_code(int year, int day_number);

// True when `text` is a date code the door reads as a real day: five digits whose last three
// are a day number from 001 to the length of the year its two digits expand to with
// `expand` in `current_year`.
bool is_valid_date_code(std::string_view text, YearExpansion expand, int current_year);

}  // namespace keldrun::format
