// SPDX-License-Identifier: MIT
// The record dates' calendar as the tools write it: day numbers counted in the door's
// calendar, the five-character codes, and which codes name a real day.
#include <gtest/gtest.h>

#include "format/calendar.h"

namespace keldrun {
namespace {

TEST(DateCodes, DayNumbersInTheDoorCalendar) {
  struct {
    int year, month, day, day_number;
  } cases[] = {
      {2026, 1, 1, 1},
      {2026, 2, 28, 59},
      {2026, 3, 1, 60},
      {2024, 3, 1, 61},
      {2026, 12, 31, 365},
      {2024, 12, 31, 366},
      // Century years are leap years only when divisible by 400.
      {1900, 3, 1, 60},
      {2100, 12, 31, 365},
      {2000, 12, 31, 366},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format::day_number_in_door_calendar(c.year, c.month, c.day), c.day_number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DateCodes, LengthOfAYearInTheDoorCalendar) {
  // The four-digit year decides: 1900, 2000 and 2100 all store as 00.
  const struct {
    int year;
    int days;
  } cases[] = {{2000, 366}, {1996, 366}, {2024, 366}, {2025, 365}, {1900, 365}, {2100, 365}};
  for (const auto& c : cases) EXPECT_EQ(format::days_in_door_year(c.year), c.days) << c.year;
}

TEST(DateCodes, FiveCharacters) {
  EXPECT_EQ(format::date_code(2026, 1), "26001");
  EXPECT_EQ(format::date_code(1999, 365), "99365");
  EXPECT_EQ(format::date_code(2000, 60), "00060");
  EXPECT_EQ(format::date_code(1960, 32), "60032");
  EXPECT_EQ(format::date_code(2005, 1), "05001");
  EXPECT_EQ(format::date_code(2024, 366), "24366");
}

TEST(DateCodes, ValidOnlyForARealDayNumber) {
  struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"26001", true},  {"26365", true},  {"24366", true}, {"00366", true},
      {"26366", false}, {"26000", false}, {"2601", false}, {"260011", false},
      {"2a001", false}, {" 6001", false}, {"", false},     {"99999", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format::is_valid_date_code(c.text, format::expand_year_backward, 2026), c.valid)
        << c.text;
  }
  // In 2026 an expiry "00" is 2100, which has no day 366; a past "00" is 2000, which has.
  EXPECT_FALSE(format::is_valid_date_code("00366", format::expand_year_forward, 2026));
  EXPECT_TRUE(format::is_valid_date_code("00365", format::expand_year_forward, 2026));
  EXPECT_TRUE(format::is_valid_date_code("00366", format::expand_year_backward, 2026));
  EXPECT_FALSE(format::is_valid_date_code("00366", format::expand_year_backward, 2101));
}

}  // namespace
}  // namespace keldrun
