// SPDX-License-Identifier: MIT
// keldrun-admin sample writes no licence or last-action date after today, and with --year
// none after the end of that year.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "split_text.h"

namespace keldrun::testing {
namespace {

// A past YYDDD date as the door reads it in `year`, as year * 1000 + day.
int past_date_in(const std::string& yyddd, int year) {
  int yy = std::stoi(yyddd.substr(0, 2)), day = std::stoi(yyddd.substr(2));
  int century = year / 100 * 100;
  return (yy <= year % 100 ? century + yy : century - 100 + yy) * 1000 + day;
}

// The latest licence or last-action date of a records file (cross-references have none).
int latest_past_date(const std::string& records, int year) {
  int latest = 0;
  for (const std::string& line : split_text(records, '\n')) {
    std::vector<std::string> f = split_text(line, '|');
    if (f.size() != 15) continue;
    for (size_t n : {10u, 12u}) latest = std::max(latest, past_date_in(f[n], year));
  }
  return latest;
}

TEST(SampleDatesCommand, DatesOfThisYearStopAtToday) {
  DoorFixture door;
  ASSERT_EQ(door.admin({"sample", "--records", "20000", "--seed", "2", "out"}).status, 0);
  // Taken after the run: a run that crossed midnight still stays at or before it.
  std::time_t now = std::time(nullptr);
  std::tm local;
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  int year = local.tm_year + 1900;
  int today = year * 1000 + local.tm_yday + 1;
  EXPECT_LE(latest_past_date(door.read_file("out/records.txt"), year), today);
}

TEST(SampleDatesCommand, DatesOfAGivenYearReachItsLastDayAndNoFurther) {
  DoorFixture door;
  const std::vector<std::pair<std::string, int>> cases = {{"2025", 2025365}, {"2024", 2024366}};
  for (const auto& [year, last_day] : cases) {
    ASSERT_EQ(
        door.admin({"sample", "--records", "20000", "--seed", "2", "--year", year, year}).status,
        0);
    EXPECT_EQ(latest_past_date(door.read_file(year + "/records.txt"), std::stoi(year)), last_day)
        << year;
  }
}

}  // namespace
}  // namespace keldrun::testing
