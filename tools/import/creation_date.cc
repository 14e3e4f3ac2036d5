// SPDX-License-Identifier: MIT
// Reading a dump's creation date (see creation_date.h).
#include "import/creation_date.h"

#include <array>
#include <cstdio>

namespace keldrun::tools {
namespace {

constexpr std::string_view kPrefix = "File Creation Date:";
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun",
                                                  "Mon", "Tue", "Wed"};  // from 1970-01-01

// Days from 1970-01-01 to the Gregorian date (the usual era-based count).
std::int32_t days_from_civil(int year, int month, int day) {
  // The year is counted from March, so January and February belong to the one before and a leap
  // day falls at its very end.
  year -= month <= 2 ? 1 : 0;
  // C++ division rounds toward zero; the shift by 399 makes negative years round down, which keeps
  // year_of_era within 0 to 399.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
  // April, 61 for May.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

void civil_from_days(std::int32_t days, int& year, int& month, int& day) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int day_of_era = days - era * 146097;
  // Leap days are taken out before dividing by 365. For the era's last day, 146096, this gives
  // 145999 / 365 = 399; without the final term it would be 400.
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // The inverse of the month formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 /
  // 153 = 1, April.
  const int shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

// The next blank-separated word of `text`, which loses it.
std::string_view next_word(std::string_view& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  std::size_t end = text.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

bool read_number(std::string_view text, int& value) {
  // Four digits are enough for a year and keep the sum far from overflow. A sign is refused below
  // like any other non-digit.
  if (text.empty() || text.size() > 4) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

bool parse_creation_date(std::string_view counts, CreationDate& date) {
  std::string_view line = counts.substr(0, counts.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // substr() stops at the end of a short line, which then simply compares unequal.
  if (line.substr(0, kPrefix.size()) != kPrefix) return false;
  line.remove_prefix(kPrefix.size());
  std::string_view word = next_word(line);
  bool weekday = false;
  for (const char* name : kWeekdays) weekday = weekday || word == name;
  if (weekday) word = next_word(line);  // the weekday is optional and not relied on
  int month = 0;
  for (std::size_t n = 0; n < kMonths.size(); ++n) {
    if (word == kMonths[n]) month = static_cast<int>(n) + 1;
  }
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  std::string_view time = next_word(line);
  if (month == 0 || !read_number(time, day)) return false;
  time = next_word(line);
  // The length is tested first, so the indexing and the substr() calls stay inside the word.
  // Second 60 is let through for a leap second.
  if (time.size() != 8 || time[2] != ':' || time[5] != ':' ||
      !read_number(time.substr(0, 2), hour) || !read_number(time.substr(3, 2), minute) ||
      !read_number(time.substr(6, 2), second) || hour > 23 || minute > 59 || second > 60) {
    return false;
  }
  std::string_view zone = next_word(line);
  int offset_hours = 0;
  if (zone == "EST") {
    offset_hours = -5;
  } else if (zone == "EDT") {
    offset_hours = -4;
  } else if (zone != "UTC" && zone != "GMT") {
    return false;
  }
  std::string_view year_text = next_word(line);
  // A word left over after the year makes the whole line invalid.
  if (year_text.size() != 4 || !read_number(year_text, year) || year < 1970 ||
      !next_word(line).empty()) {
    return false;
  }
  static constexpr int kLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The day can be checked only now, because February's length needs the year, which comes last on
  // the line.
  int length = kLengths[month] + (month == 2 && is_leap(year) ? 1 : 0);
  if (day < 1 || day > length) return false;
  // Nothing is stored in date before this point, so a failed parse leaves it unchanged. The day is
  // the one written in the line, not converted to UTC.
  date.day = days_from_civil(year, month, day);
  // Subtracting the negative offset moves the time forward: 20:00 EST becomes 25 hours into
  // date.day, 01:00 UTC on the next. The cast comes before the multiplication, which would
  // overflow 32 bits from day 24856 on.
  date.instant = static_cast<std::int64_t>(date.day) * 86400 + hour * 3600 + minute * 60 + second -
                 offset_hours * 3600;
  char text[96];
  // The zone is printed by length because a string_view has no terminating null.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %.*s", year, month, day, hour,
                minute, second, static_cast<int>(zone.size()), zone.data());
  date.text = text;
  return true;
}

std::string day_text(std::int32_t day) {
  int year = 0, month = 0, day_of_month = 0;
  civil_from_days(day, year, month, day_of_month);
  // % keeps the sign of the day, so 7 is added for dates before 1970: day -1 gives 6, Wednesday.
  int weekday = ((day % 7) + 7) % 7;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d (%s)", year, month, day_of_month,
                kWeekdays[static_cast<std::size_t>(weekday)]);
  return text;
}

}  // namespace keldrun::tools
