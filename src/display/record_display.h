// SPDX-License-Identifier: MIT
// Record display formats: the full display of a record line and the three fixed-column list
// lines, the call sign in both compacted by format/call_sign.h. The dates are read with the
// record calendar of format/calendar.h.
#pragma once

#include <cstdint>

namespace keldrun {

struct DoorRun;
class KeptWhitePagesFiles;

constexpr int LIST_LINE_WIDTH = 78;

// Each takes a line as read_line_at delivered it (characters, line feed, NUL).
void show_record(DoorRun& run, const char* line, KeptWhitePagesFiles* white_pages = nullptr);
// The full display with the dates' centuries taken from `current_year` (four digits);
// show_record passes the year of the system date.
void show_record_in_year(DoorRun& run, const char* line, int current_year,
                         KeptWhitePagesFiles* white_pages = nullptr);
void print_name_list_line(const char* line);
void print_city_list_line(const char* line);
void print_zip_list_line(const char* line);

}  // namespace keldrun
