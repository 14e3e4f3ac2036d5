// keldrun-admin sample: writes an invented directory for trying the door out, as the two
// input files of the other tools: OUT/records.txt for `build` and OUT/whitepages.txt for
// `whitepages`. Deterministic for a seed and a year.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/plural.h"
#include "commands.h"
#include "platform/process.h"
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

// Creates `path` and its missing parents.
bool make_directories(const std::string& path) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class OutputFile {
 public:
  explicit OutputFile(const std::string& path)
      : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  void line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
  }
  // Flushes and closes; false when any write failed.
  bool finish() {
    bool ok = std::ferror(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
  }

 private:
  std::string path_;
  std::FILE* file_;
};

}  // namespace

int sample_command(int argc, char** argv) {
  SampleOptions options;
  cli::CommandLine command_line("sample", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  long long records = options.records, seed = options.seed;
  long long year = options.year;  // 0: not given
  const char* out_dir = options.out.c_str();
  std::string dir = out_dir;
  if (!make_directories(dir)) {
    std::fprintf(stderr, "keldrun-admin sample: cannot create the directory %s: %s\n", out_dir,
                 std::strerror(errno));
    return 1;
  }
  if (dir.back() != '/') dir += '/';
  OutputFile records_file(dir + "records.txt");
  OutputFile white_pages_file(dir + "whitepages.txt");
  for (const OutputFile* file : {&records_file, &white_pages_file}) {
    if (!file->is_open()) {
      std::fprintf(stderr, "keldrun-admin sample: cannot write %s: %s\n", file->path().c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  // Dates made for this year stop at today; dates made for a given year may take all of it,
  // so that a seed and a year always give the same files.
  platform::CalendarDay today = platform::current_day();
  int last_past_day =
      year == 0 ? today.day_of_year : sample::days_in_record_year(static_cast<int>(year));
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
  for (OutputFile* file : {&records_file, &white_pages_file}) {
    if (!file->finish()) {
      std::fprintf(stderr, "keldrun-admin sample: writing %s failed\n", file->path().c_str());
      return 1;
    }
  }
  std::printf("%s: %s, %s\n%s: %s\n", records_file.path().c_str(),
              cli::count_of(records, "record", "records").c_str(),
              cli::count_of(cross_references, "cross-reference", "cross-references").c_str(),
              white_pages_file.path().c_str(), cli::count_of(white_pages, "line", "lines").c_str());
  return 0;
}

}  // namespace keldrun::tools
