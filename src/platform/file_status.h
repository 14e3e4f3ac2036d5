// SPDX-License-Identifier: MIT
// What the tools report of an input file (its size and when it last changed) and the time
// of day they stamp a generation with, both in UTC.
#pragma once

#include <cstdint>
#include <string>

namespace keldrun::platform {

struct FileStatus {
  uint64_t size = 0;
  int64_t modified_seconds = 0;  // seconds since 1970-01-01 00:00:00 UTC
  bool directory = false;
};

// The status of `path` (following a symbolic link). False with `error` set.
bool file_status(const std::string& path, FileStatus& status, std::string& error);

// The system clock in seconds since 1970-01-01 00:00:00 UTC.
int64_t current_seconds();

// "2026-12-31 04:12:03 UTC" for a time in seconds since 1970-01-01 00:00:00 UTC.
std::string utc_time_text(int64_t seconds);

}  // namespace keldrun::platform
