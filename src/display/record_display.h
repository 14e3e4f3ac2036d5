// Record display formats: the full display of a record line, the three fixed-column list
// lines, the compaction of a stored call sign and the conversion of stored dates.
#pragma once

#include <cstdint>

namespace keldrun {

constexpr int LIST_LINE_WIDTH = 78;

struct RecordDate {
  int16_t year = 0;   // two-digit year as stored
  int16_t month = 0;  // 1 to 12; 13 past the end of the year
  int16_t day = 0;
};

// Each takes a line as read_line_at delivered it (characters, line feed, NUL).
void show_record(const char* line);
// The full display with the dates' centuries taken from `current_year` (four digits);
// show_record passes the year of the system date.
void show_record_in_year(const char* line, int current_year);
void print_name_list_line(const char* line);
void print_city_list_line(const char* line);
void print_zip_list_line(const char* line);

void compact_call_sign(char* text);

RecordDate parse_record_date(const char* field);
void date_from_day_number(int16_t year, uint16_t day_number, int16_t& month, int16_t& day);
bool is_leap_year(int16_t year);
// current_year is the four-digit year of the system date.
int16_t expand_year_backward(int16_t yy, int current_year);
int16_t expand_year_forward(int16_t yy, int current_year);

}  // namespace keldrun
