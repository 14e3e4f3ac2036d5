// Dates of the record lines: five characters "YYDDD", a two-digit year and the day of that
// year counted from 001 for 1 January, and the calendar the door reads them back with.
//
// The door's calendar applies the leap-year rule to the two-digit year as stored, so that
// February has 29 days in every year whose two digits are divisible by 4 (00 included). Day
// numbers written by the tools are counted in that same calendar, so that the door shows the
// month and day that were meant. Two-digit years are expanded around the current year: past
// dates (licensed, last action) into the hundred years up to it, future dates (expiry) into
// the hundred years from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldrun::format {

constexpr int16_t kMonthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDateCodeLength = 5;

struct RecordDate {
  int16_t year = 0;   // two-digit year as stored
  int16_t month = 0;  // 1 to 12; 13 past the end of the year
  int16_t day = 0;
};

// The door's reading of a date field: characters 1 and 2 and characters 3 to 5 each read
// as a decimal number (leading blanks skipped, reading stops at the first other character).
RecordDate parse_record_date(const char* field);

// Month and day of day `day_number` of two-digit year `year`; a day number past the year's
// end gives month 13 and day 0, day number 0 gives month 1 and day 0.
void date_from_day_number(int16_t year, uint16_t day_number, int16_t& month, int16_t& day);

// Divisible by 400, or by 4 and not by 100 (signed 16-bit); applied to two-digit years.
bool is_leap_year(int16_t year);

// The real (Gregorian) rule for a four-digit year, by which filed dates are checked.
bool is_calendar_leap_year(int year);

// `current_year` is the four-digit year of the system date.
int16_t expand_year_backward(int16_t yy, int current_year);
int16_t expand_year_forward(int16_t yy, int current_year);

// The number of days of four-digit `year` in the door's calendar (365 or 366).
int days_in_door_year(int year);

// The day number of `month` and `day` in the door's calendar for four-digit `year`.
int day_number_in_door_calendar(int year, int month, int day);

// "YYDDD" for four-digit `year` and `day_number` (1 to 366).
std::string date_code(int year, int day_number);

// True when `text` is a date code the door reads as a real day: five digits whose last three
// are a day number from 001 to the length of that two-digit year in the door's calendar.
bool is_valid_date_code(std::string_view text);

}  // namespace keldrun::format
