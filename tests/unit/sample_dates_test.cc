// SPDX-License-Identifier: MIT
// The sample generator's past dates (licensed, last action) never lie after the last day it
// is given in the current year: today for this year's samples, the year's end otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample/sample_generator.h"
#include "split_text.h"

namespace keldrun::tools::sample {
namespace {

// A past YYDDD date as the door reads it in `year`: a two-digit year above this year's
// belongs to the previous century. Returns year * 1000 + day, so dates compare as numbers.
int past_date_in(const std::string& yyddd, int year) {
  int yy = std::stoi(yyddd.substr(0, 2)), day = std::stoi(yyddd.substr(2));
  int century = year / 100 * 100;
  return (yy <= year % 100 ? century + yy : century - 100 + yy) * 1000 + day;
}

struct DateCase {
  int year;
  int last_past_day;  // 0: the two-argument constructor (the whole year)
  int latest;         // the latest past date expected among many stations, year * 1000 + day
};

TEST(SampleDates, PastDatesStopAtTheLastDayAndReachIt) {
  const std::vector<DateCase> cases = {
      {2026, 356, 2026356},  // 22 December 2026
      {2026, 10, 2026010},   // 10 January
      {2026, 1, 2026001},    // 1 January: every date of this year is 26001
      {2024, 0, 2024366},    // a leap year's 31 December
      {2025, 0, 2025365},
      {2025, 400, 2025365},  // a last day past the year's end is the year's end
  };
  for (const DateCase& c : cases) {
    SampleGenerator generator = c.last_past_day == 0 ? SampleGenerator(11, c.year)
                                                     : SampleGenerator(11, c.year, c.last_past_day);
    int latest = 0;
    for (int i = 0; i < 20000; ++i) {
      SampleStation station = generator.next();
      std::vector<std::string> f = testing::split_text(station.record_line, '|');
      ASSERT_EQ(f.size(), 15u) << station.record_line;
      for (size_t n : {10u, 11u, 12u}) ASSERT_EQ(f[n].size(), 5u) << station.record_line;
      for (size_t n : {10u, 12u}) {
        int date = past_date_in(f[n], c.year);
        ASSERT_LE(date, c.latest) << c.year << " " << c.last_past_day << ": "
                                  << station.record_line;
        if (date > latest) latest = date;
      }
      // The expiry date stays in the future: ten years after the last action.
      EXPECT_EQ(std::stoi(f[11].substr(0, 2)), (past_date_in(f[12], c.year) / 1000 + 10) % 100)
          << station.record_line;
    }
    EXPECT_EQ(latest, c.latest) << c.year << " " << c.last_past_day;
  }
}

TEST(SampleDates, TheWholeYearGivesTheSameStationsAsNoLastDay) {
  SampleGenerator whole(7, 2026), explicit_end(7, 2026, 365);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(whole.next().record_line, explicit_end.next().record_line);
  }
}

}  // namespace
}  // namespace keldrun::tools::sample
