// SPDX-License-Identifier: MIT
// File sizes, modification times and the UTC clock (see file_status.h).
#include "platform/file_status.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace keldrun::platform {

// `status` is written only once stat has succeeded, and `error` only when it fails, so the return
// value alone tells which one to read.
bool file_status(const std::string& path, FileStatus& status, std::string& error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  status.size = static_cast<uint64_t>(info.st_size);
  status.modified_seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  status.directory = S_ISDIR(info.st_mode);
  return true;
}

int64_t current_seconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

std::string utc_time_text(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // gmtime_r fails when the year does not fit tm_year, so an extreme time reads "?".
  if (gmtime_r(&time, &parts) == nullptr) return "?";
  char text[40];
  // tm_year counts from 1900 and tm_mon from 0: 126 and 11 print as 2026-12.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace keldrun::platform
