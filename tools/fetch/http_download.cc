// SPDX-License-Identifier: MIT
// One conditional download with libcurl (see http_download.h).
#include "fetch/http_download.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/file_identity.h"
#include "platform/staged_file.h"

namespace keldrun::tools::fetch {
namespace {

#ifdef KELDRUN_VERSION
// Downloads one file over HTTP only if the server's copy is newer than the local one, and tries
// again after failures that may pass. download_if_changed runs the loop of tries, and try_once
// makes one transfer and sorts its result into done, retry or give up. The libcurl callbacks share
// a Transfer with try_once, through which the body reaches a staged file. That file is committed
// to the target only after the transfer and the checks on it have succeeded.
constexpr const char kUserAgent[] = "keldrun-admin/" KELDRUN_VERSION;
#else
constexpr const char kUserAgent[] = "keldrun-admin";
#endif
constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than this many bytes a second for the whole period is given up.
constexpr long kLowSpeedBytes = 100;
// Both limits work together: only a transfer that stays below the speed for this whole period is
// ended, so a short stall does no harm.
constexpr long kLowSpeedSeconds = 120;
constexpr long kMaxRedirects = 5;

// What one try writes into, and what the callbacks found.
struct Transfer {
  // Points at a local of try_once, so it is valid only during that try and is set anew for each
  // one.
  platform::StagedFile* file = nullptr;
  std::string write_error;
  std::string first_bytes;  // enough to tell a zip archive
  cli::ProgressBar* bar = nullptr;
  std::string label;
  // -1 differs from any size a server can announce, so the first known size always starts the bar.
  curl_off_t total = -1;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->first_bytes.size() < 4) {
    // Pieces may be tiny, so bytes are gathered until there are at least 4. Pieces of 3 and 10
    // bytes leave 7 here, of which only the first 4 are examined.
    transfer->first_bytes.append(data, std::min<std::size_t>(bytes, 4));
  }
  // Returning fewer bytes than were handed over makes libcurl stop with CURLE_WRITE_ERROR;
  // write_error then tells try_once the cause.
  if (!transfer->file->write(data, bytes, transfer->write_error)) return 0;
  return bytes;
}

int show_progress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // The total is 0 while the size is unknown, and nothing is drawn then. A changed total starts a
  // new step of the bar.
  if (total > 0 && total != transfer->total) {
    transfer->total = total;
    transfer->bar->step(transfer->label, static_cast<std::uint64_t>(total));
  }
  if (total > 0) transfer->bar->update(static_cast<std::uint64_t>(done));
  return 0;
}

// Accepts the signature of a local file header, with which a zip normally begins, or that of the
// end record, with which an empty archive begins.
bool looks_like_zip(const std::string& head) {
  return head.size() >= 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == '\x03' && head[3] == '\x04') || (head[2] == '\x05' && head[3] == '\x06'));
}

// libcurl's global set-up, once for the process.
void initialise_curl() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Releases the handle on each of the many returns of try_once.
struct EasyHandle {
  CURL* handle = curl_easy_init();
  ~EasyHandle() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

// kDone means that result.outcome is set, which includes unchanged and not published. The other
// two leave a text in result.error.
enum class Try { kDone, kRetry, kGiveUp };

Try try_once(const std::string& url, const std::string& target, const DownloadOptions& options,
             Transfer& transfer, DownloadResult& result) {
  EasyHandle easy;
  CURL* curl = easy.handle;
  if (curl == nullptr) {
    result.error = "cannot start a transfer (libcurl)";
    return Try::kGiveUp;
  }
  platform::StagedFile file;
  std::string error;
  if (!file.open(target, error)) {
    result.error = error;
    return Try::kGiveUp;
  }
  transfer.file = &file;
  // The same Transfer serves all tries, so what an earlier one left must go, or its first bytes
  // would be taken for those of the new body.
  transfer.first_bytes.clear();
  transfer.write_error.clear();
  transfer.total = -1;
  char curl_error[CURL_ERROR_SIZE] = "";
  const bool secure = url.rfind("https://", 0) == 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves HTTPS for plain HTTP.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Turns statuses of 400 and above into an error code, so that an error page is not stored as the
  // file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_error);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, show_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // libcurl calls the progress function only when this is switched off.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  long long local_time = 0;
  // Without a local copy no condition is set and the file is fetched in any case.
  if (platform::modification_time(target, local_time)) {
    curl_easy_setopt(curl, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    curl_easy_setopt(curl, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(local_time));
  }
  CURLcode code = curl_easy_perform(curl);
  transfer.bar->finish();
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // A local write failure is given up at once. The text must be present, since the error code
    // alone does not say what failed.
    if (code == CURLE_WRITE_ERROR && !transfer.write_error.empty()) {
      result.error = transfer.write_error;
      return Try::kGiveUp;
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      if (status == 404 || status == 410) {
        result.outcome = DownloadOutcome::kNotPublished;
        return Try::kDone;
      }
      result.error = "the server answered HTTP " + std::to_string(status);
      // Server errors, a request timeout and too many requests may pass with time; another status
      // such as 403 would be the same on the next try.
      return status >= 500 || status == 408 || status == 429 ? Try::kRetry : Try::kGiveUp;
    }
    result.error = curl_error[0] != '\0' ? curl_error : curl_easy_strerror(code);
    if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT ||
        code == CURLE_TOO_MANY_REDIRECTS) {
      return Try::kGiveUp;
    }
    return Try::kRetry;
  }
  long unmet = 0;
  curl_easy_getinfo(curl, CURLINFO_CONDITION_UNMET, &unmet);
  // Either sign is enough: libcurl's own comparison of the times, or the server's 304. The staged
  // file is left uncommitted.
  if (unmet != 0 || status == 304) {
    result.outcome = DownloadOutcome::kUnchanged;
    return Try::kDone;
  }
  curl_off_t modified = -1;
  curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &modified);
  if (options.must_be_zip && !looks_like_zip(transfer.first_bytes)) {
    result.error = "what the server sent is not a zip archive";
    return Try::kRetry;
  }
  // Set before the commit, because the next run reads this time from the target and sends it as
  // its condition.
  if (modified >= 0) file.set_modification_time(static_cast<long long>(modified));
  result.bytes = file.bytes_written();
  if (!file.commit(error)) {
    result.error = error;
    return Try::kGiveUp;
  }
  result.modified = static_cast<long long>(modified);
  result.outcome = DownloadOutcome::kDownloaded;
  return Try::kDone;
}

}  // namespace

DownloadResult download_if_changed(const std::string& url, const std::string& target,
                                   const DownloadOptions& options, cli::ProgressBar& bar,
                                   const std::string& label) {
  initialise_curl();
  DownloadResult result;
  Transfer transfer;
  transfer.bar = &bar;
  transfer.label = label;
  // Counts from 0 and makes at most retries + 1 tries: with 3 retries the fourth try has attempt =
  // 3 and is the last, with no pause after it.
  for (int attempt = 0;; ++attempt) {
    // Starts afresh, so that the error of a failed try does not remain in the result of a later
    // success.
    result = DownloadResult{};
    result.attempts = attempt + 1;
    Try outcome = try_once(url, target, options, transfer, result);
    if (outcome == Try::kDone) return result;
    if (outcome == Try::kGiveUp || attempt >= options.retries) {
      result.outcome = DownloadOutcome::kFailed;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.retry_pause_seconds));
  }
}

}  // namespace keldrun::tools::fetch
