// SPDX-License-Identifier: MIT
// The creation date of a US licence dump, from the first line of its `counts` file:
// "File Creation Date: Sun Mar 01 12:01:25 EST 2026". Dailies are ordered by it, and the
// days between two of them tell whether a day's file is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldrun::tools {

struct CreationDate {
  std::int64_t instant = 0;  // seconds since 1970-01-01 00:00 UTC (zone EST, EDT or UTC)
  std::int32_t day = 0;      // the calendar day as written, in days since 1970-01-01
  std::string text;          // "2026-03-01 12:01:25 EST"
};

// Reads the first line of a `counts` file; false when it is not a creation-date line with a
// real date, a time and a known zone.
bool parse_creation_date(std::string_view counts, CreationDate& date);

// Day `day` (days since 1970-01-01) as "2026-03-03 (Tue)".
std::string day_text(std::int32_t day);

}  // namespace keldrun::tools
