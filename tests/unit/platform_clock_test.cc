// SPDX-License-Identifier: MIT
// The system date as the door reads it: the current year, checked against the C++ calendar
// clock rather than the C time functions the platform layer uses.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/process.h"

namespace keldrun {
namespace {

int utc_year(std::chrono::system_clock::time_point at) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(at)};
  return static_cast<int>(date.year());
}

TEST(CurrentYear, IsTheCalendarYear) {
  // The local year can differ from the UTC year only within a day or so of New Year, and
  // then it is one of the UTC years of the widest time-zone offsets either side of now.
  const auto now = std::chrono::system_clock::now();
  const int earliest = utc_year(now - std::chrono::hours(26));
  const int latest = utc_year(now + std::chrono::hours(26));
  const int year = platform::current_year();
  if (earliest == latest) {
    EXPECT_EQ(year, earliest);
  } else {
    EXPECT_GE(year, earliest);
    EXPECT_LE(year, latest);
  }
  EXPECT_GE(year, 2026);  // this code was written in 2026; a clock before it is broken
}

}  // namespace
}  // namespace keldrun
