// SPDX-License-Identifier: MIT
// keldrun-admin sample: writes an invented directory for trying the door out, as the two
// input files of the other tools: OUT/records.txt for `build` and OUT/whitepages.txt for
// `whitepages`. Deterministic for a seed and a year.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/plural.h"
#include "commands.h"
#include "format/calendar.h"
#include "platform/directories.h"
#include "platform/process.h"
#include "platform/staged_file.h"
#include "sample/sample_generator.h"

namespace keldrun::tools {
namespace {

constexpr const char* kDescription =
    "Writes an invented call-sign directory into the directory OUT (created if needed):\n"
    "  OUT/records.txt     N records and a few cross-references, the input of 'build'\n"
    "  OUT/whitepages.txt  CALL|text lines for a share of the stations, the input of\n"
    "                      'whitepages'";

// The values of sample's command line.
struct SampleOptions {
  long long records = 0;
  long long seed = 1;
  int year = 0;  // 0: this year
  bool realistic = false;
  bool progress = false;
  std::string out;
};

void define_command_line(cli::CommandLine& line, SampleOptions& options) {
  line.number("--records", options.records, 1, 5000000, "N",
              "number of station records, 1 to 5000000", true);
  line.number("--seed", options.seed, 0, 9223372036854775807LL, "S",
              "seed of the invented data (default 1); the same seed and year always\n"
              "give the same files");
  line.number("--year", options.year, 1950, 2090, "YYYY",
              "the year the licence dates are made for (default: this year, dates up to today)");
  line.flag("--realistic", options.realistic,
            "names and towns with the frequencies of a national directory: about\n"
            "20,000 surnames (the commonest near 1.6%), 1,500 first names and\n"
            "4,000 towns");
  line.progress_switch(options.progress);
  line.operand("OUT", options.out, "the output directory");
}

// One of the two output files: lines with LF ends, put in place when both are complete.
class OutputFile {
 public:
  bool open(const std::string& directory, const char* name, std::string& error) {
    return file_.open(directory, name, error);
  }
  void line(const std::string& text) {
    if (!failed_ &&
        (!file_.write(text.data(), text.size(), error_) || !file_.write("\n", 1, error_))) {
      failed_ = true;
    }
  }
  // The first write's failure, if any.
  bool failed(std::string& error) const {
    if (failed_) error = error_;
    return failed_;
  }
  const std::string& path() const { return file_.final_path(); }
  platform::StagedFile& staged() { return file_; }

 private:
  platform::StagedFile file_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

int sample_command(int argc, char** argv) {
  SampleOptions options;
  cli::CommandLine command_line("sample", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  long long records = options.records, seed = options.seed;
  long long year = options.year;  // 0: not given
  const std::string& dir = options.out;
  std::string error;
  OutputFile records_file, white_pages_file;
  if (!platform::make_directories(dir, error) || !records_file.open(dir, "records.txt", error) ||
      !white_pages_file.open(dir, "whitepages.txt", error)) {
    std::fprintf(stderr, "keldrun-admin sample: %s\n", error.c_str());
    return 1;
  }

  // Dates made for this year stop at today; dates made for a given year may take all of it,
  // so that a seed and a year always give the same files.
  platform::CalendarDay today = platform::current_day();
  int last_past_day =
      year == 0 ? today.day_of_year : format::days_in_door_year(static_cast<int>(year));
  if (year == 0) year = today.year;
  sample::SampleGenerator generator(static_cast<uint64_t>(seed), static_cast<int>(year),
                                    last_past_day, options.realistic);
  long long cross_references = 0, white_pages = 0;
  for (long long n = 0; n < records; ++n) {
    sample::SampleStation station = generator.next();
    records_file.line(station.record_line);
    if (!station.cross_reference_line.empty()) {
      records_file.line(station.cross_reference_line);
      ++cross_references;
    }
    if (!station.white_pages_line.empty()) {
      white_pages_file.line(station.white_pages_line);
      ++white_pages;
    }
  }
  if (records_file.failed(error) || white_pages_file.failed(error) ||
      !platform::commit_all({&records_file.staged(), &white_pages_file.staged()}, dir, error)) {
    std::fprintf(stderr, "keldrun-admin sample: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s, %s\n%s: %s\n", records_file.path().c_str(),
              cli::count_of(records, "record", "records").c_str(),
              cli::count_of(cross_references, "cross-reference", "cross-references").c_str(),
              white_pages_file.path().c_str(), cli::count_of(white_pages, "line", "lines").c_str());
  return 0;
}

}  // namespace keldrun::tools
