// SPDX-License-Identifier: MIT
// The five-character dates of the record line (two-digit year, three-digit day of the year)
// made from the licence files' mm/dd/yyyy dates.
#pragma once

#include <string>
#include <string_view>

namespace keldrun::tools {

// Which way the door expands a stored two-digit year: into the last hundred years (grant and
// last-action dates) or into the next hundred (expiry dates).
enum class DateReading { kPast, kFuture };

// The date "mm/dd/yyyy" as "YYDDD", or "" when the text is not a valid date or when the door,
// reading it in `current_year`, would print it in another century. The day number is counted
// in the calendar the door reads it back with (February has 29 days in every year whose two
// digits are divisible by 4), so the door prints the month and day that were filed.
std::string record_date(std::string_view mmddyyyy, DateReading reading, int current_year);

}  // namespace keldrun::tools
