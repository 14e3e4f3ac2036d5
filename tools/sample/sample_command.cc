// keldrun-admin sample: writes an invented directory for trying the door out, as the two
// input files of the other tools: OUT/records.txt for `build` and OUT/whitepages.txt for
// `whitepages`. Deterministic for a seed and a year.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "commands.h"
#include "sample/sample_generator.h"

namespace keldrun::tools {
namespace {

constexpr const char* kUsage =
    "usage: keldrun-admin sample --records N [--seed S] [--year YYYY] [--realistic] OUT\n"
    "\n"
    "Writes an invented call-sign directory into the directory OUT (created if needed):\n"
    "  OUT/records.txt     N records and a few cross-references, the input of 'build'\n"
    "  OUT/whitepages.txt  CALL|text lines for a share of the stations, the input of\n"
    "                      'whitepages'\n"
    "\n"
    "  --records N   number of station records, 1 to 5000000\n"
    "  --seed S      seed of the invented data (default 1); the same seed and year always\n"
    "                give the same files\n"
    "  --year YYYY   the current year the licence dates are made for (default: this year)\n"
    "  --realistic   names and towns with the frequencies of a national directory: about\n"
    "                20,000 surnames (the commonest near 1.6%), 1,500 first names and\n"
    "                4,000 towns\n";

bool parse_number(const char* text, long long low, long long high, long long& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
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

int this_year() {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  if (localtime_r(&now, &parts) == nullptr) return 2026;
  return parts.tm_year + 1900;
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
  long long records = -1, seed = 1, year = this_year();
  bool realistic = false;
  const char* out_dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(arg, "--records") == 0) {
      if (!parse_number(value, 1, 5000000, records)) {
        std::fprintf(stderr, "keldrun-admin sample: --records needs a number from 1 to 5000000\n");
        return 2;
      }
      ++i;
    } else if (std::strcmp(arg, "--seed") == 0) {
      if (!parse_number(value, 0, 9223372036854775807LL, seed)) {
        std::fprintf(stderr, "keldrun-admin sample: --seed needs a number of 0 or more\n");
        return 2;
      }
      ++i;
    } else if (std::strcmp(arg, "--year") == 0) {
      if (!parse_number(value, 1950, 2090, year)) {
        std::fprintf(stderr, "keldrun-admin sample: --year needs a year from 1950 to 2090\n");
        return 2;
      }
      ++i;
    } else if (std::strcmp(arg, "--realistic") == 0) {
      realistic = true;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "keldrun-admin sample: unknown option '%s'\n\n%s", arg, kUsage);
      return 2;
    } else if (out_dir == nullptr) {
      out_dir = arg;
    } else {
      std::fprintf(stderr, "keldrun-admin sample: only one output directory\n\n%s", kUsage);
      return 2;
    }
  }
  if (records < 0 || out_dir == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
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

  sample::SampleGenerator generator(static_cast<uint64_t>(seed), static_cast<int>(year), realistic);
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
  std::printf("%s: %lld records, %lld cross-references\n%s: %lld lines\n",
              records_file.path().c_str(), records, cross_references,
              white_pages_file.path().c_str(), white_pages);
  return 0;
}

}  // namespace keldrun::tools
