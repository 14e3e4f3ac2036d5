// SPDX-License-Identifier: MIT
// keldrun-admin fetch-uls and fetch-ised: the published licence files downloaded into a
// folder, each only when it changed since the copy there (see fetch/http_download.h): the US
// weekly dump and its seven daily files, or the Canadian list.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/progress_bar.h"
#include "commands.h"
#include "fetch/http_download.h"
#include "platform/directories.h"
#include "platform/file_identity.h"

namespace keldrun::tools {
namespace {

// Fetches a fixed list of published files into one folder and tells for each what became of it.
// The two commands differ only in their texts, base address and list; both go through
// fetch_command, which reads the options, and run_fetch, which calls download_if_changed for one
// file after another. A failed file does not stop those after it, but makes the exit status 1.
// Results go to standard output and failures to standard error.
constexpr const char kUlsBase[] = "https://data.fcc.gov/download/pub/uls";
constexpr const char kIsedBase[] = "https://apc-cap.ic.gc.ca/datafiles";

// A file to fetch: its path below the base address, and whether the server may lack it.
struct Published {
  // The whole path goes into the address, but only its last part names the local copy. Names
  // within one list must therefore differ after the last slash, or one file would overwrite
  // another.
  std::string path;
  // Decides what an absent file means: a line on standard output when true, a failure when false.
  bool optional;
};

// The weekly dump must be there; a daily file may be absent without making the run fail.
const std::vector<Published> kUlsFiles = {
    {"complete/l_amat.zip", false}, {"daily/l_am_sun.zip", true}, {"daily/l_am_mon.zip", true},
    {"daily/l_am_tue.zip", true},   {"daily/l_am_wed.zip", true}, {"daily/l_am_thu.zip", true},
    {"daily/l_am_fri.zip", true},   {"daily/l_am_sat.zip", true},
};
const std::vector<Published> kIsedFiles = {{"amateur_delim.zip", false}};

// The numbers here are the defaults that the help texts in fetch_command state, so both have to
// change together. base_url gets its default before parsing, so that --base-url can replace it.
struct FetchOptions {
  std::string base_url;
  int retries = 3;
  int retry_pause_seconds = 30;
  bool progress = false;
  std::string dir;
};

std::string time_text(long long seconds) {
  // A negative value stands for a server that sent no time, as the download leaves it at -1 then.
  if (seconds < 0) return "no time given";
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  // With a four-digit year the text takes 23 characters and its NUL, well within the room.
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

int run_fetch(const char* name, const FetchOptions& options, const std::vector<Published>& files) {
  std::string error;
  // Comes before any transfer: without the folder no download could be stored, so the command ends
  // here.
  if (!platform::make_directories(options.dir, error)) {
    std::fprintf(stderr, "keldrun-admin %s: %s\n", name, error.c_str());
    return 1;
  }
  std::string base = options.base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  fetch::DownloadOptions download;
  download.retries = options.retries;
  download.retry_pause_seconds = options.retry_pause_seconds;
  cli::ProgressBar bar(options.progress);
  int failures = 0;
  for (const Published& file : files) {
    const std::string url = base + "/" + file.path;
    // "daily/l_am_sun.zip" becomes "l_am_sun.zip". For a path without a slash find_last_of gives
    // npos, and adding 1 wraps it to 0, so the whole name is kept.
    const std::string file_name = file.path.substr(file.path.find_last_of('/') + 1);
    const std::string target = options.dir + "/" + file_name;
    fetch::DownloadResult result =
        fetch::download_if_changed(url, target, download, bar, file_name);
    switch (result.outcome) {
      case fetch::DownloadOutcome::kDownloaded:
        std::printf("%s: downloaded, %llu bytes, changed %s\n", target.c_str(),
                    static_cast<unsigned long long>(result.bytes),
                    time_text(result.modified).c_str());
        break;
      case fetch::DownloadOutcome::kUnchanged:
        std::printf("%s: unchanged\n", target.c_str());
        break;
      case fetch::DownloadOutcome::kNotPublished:
        // An optional file leaves the switch here. A required one falls through to the failure
        // case, which prints result.error, so that text has to be set first.
        if (file.optional) {
          std::printf("%s: not published (%s); left as it was\n", target.c_str(), url.c_str());
          break;
        }
        result.error = "not published (HTTP 404)";
        [[fallthrough]];
      case fetch::DownloadOutcome::kFailed:
        // Only whether the time can be read matters here: it tells if an earlier copy is in the
        // folder, and the value itself is not used.
        long long ignored = 0;
        std::fprintf(
            stderr, "keldrun-admin %s: %s: %s (%d %s); %s %s\n", name, url.c_str(),
            result.error.c_str(), result.attempts, result.attempts == 1 ? "try" : "tries",
            target.c_str(),
            platform::modification_time(target, ignored) ? "left as it was" : "not there yet");
        ++failures;
        break;
    }
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}

int fetch_command(const char* name, const char* description, const char* default_base,
                  const std::vector<Published>& files, int argc, char** argv) {
  FetchOptions options;
  options.base_url = default_base;
  cli::CommandLine line(name, description);
  line.text("--base-url", options.base_url, "URL",
            std::string("where the files are published (default ") + default_base + ")");
  line.number("--retries", options.retries, 0, 20, "N",
              "tries after a failed one, for each file (default 3)");
  line.number("--retry-pause", options.retry_pause_seconds, 0, 3600, "SECONDS",
              "the pause before each further try (default 30)");
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the folder the files are kept in");
  if (int status = line.parse(argc, argv); status >= 0) return status;
  // Tested after parsing, so that it covers an address given by the user, and before the folder is
  // made. The comparison is exact, so the scheme has to be in small letters.
  if (options.base_url.rfind("https://", 0) != 0 && options.base_url.rfind("http://", 0) != 0) {
    return line.usage_error("--base-url: needs an http:// or https:// address, not '" +
                            options.base_url + "'");
  }
  return run_fetch(name, options, files);
}

}  // namespace

int fetch_uls_command(int argc, char** argv) {
  return fetch_command(
      "fetch-uls",
      "Downloads the US weekly amateur licence dump (complete/l_amat.zip) and the seven daily\n"
      "files (daily/l_am_sun.zip to daily/l_am_sat.zip) into DIR, each only when the published\n"
      "copy is newer than the one in DIR, which keeps the server's time. A new copy replaces\n"
      "the old one only when it arrived whole. A daily the server does not have is noted and\n"
      "passed over; any other failure, after the retries, leaves the file in DIR as it was and\n"
      "ends with status 1. Give the weekly and the dailies to `update --uls-downloads DIR`.",
      kUlsBase, kUlsFiles, argc, argv);
}

int fetch_ised_command(int argc, char** argv) {
  return fetch_command(
      "fetch-ised",
      "Downloads the Canadian amateur call-sign list (amateur_delim.zip) into DIR when the\n"
      "published copy is newer than the one in DIR, as fetch-uls does.",
      kIsedBase, kIsedFiles, argc, argv);
}

}  // namespace keldrun::tools
