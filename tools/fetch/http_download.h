// SPDX-License-Identifier: MIT
// Downloading one published file over HTTP or HTTPS (with libcurl) into a local file, only
// when it changed: the request carries the local file's modification time (If-Modified-Since),
// and a new copy is written under a temporary name and renamed over the old one only when
// it arrived whole, with the server's modification time. A failed try is tried again after a
// pause; a failure leaves the local file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "cli/progress_bar.h"

namespace keldrun::tools::fetch {

struct DownloadOptions {
  int retries = 3;               // further tries after a failed one
  int retry_pause_seconds = 30;  // the pause before each of them
  bool must_be_zip = true;       // refuse a body that does not start as a zip archive does
};

enum class DownloadOutcome {
  kDownloaded,    // a new copy is in place
  kUnchanged,     // the server's copy is not newer than the local one
  kNotPublished,  // the server has no such file (HTTP 404 or 410); nothing changed
  kFailed,        // no copy could be had; the local file is as it was
};

struct DownloadResult {
  DownloadOutcome outcome = DownloadOutcome::kFailed;
  std::uint64_t bytes = 0;  // of the new copy
  long long modified = -1;  // the server's modification time, -1 when not given
  int attempts = 0;
  std::string error;  // why it failed (kFailed)
};

// Fetches `url` into `target` as described above, drawing `bar` as the bytes arrive.
DownloadResult download_if_changed(const std::string& url, const std::string& target,
                                   const DownloadOptions& options, cli::ProgressBar& bar,
                                   const std::string& label);

}  // namespace keldrun::tools::fetch
