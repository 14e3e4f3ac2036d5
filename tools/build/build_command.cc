// keldrun-admin build: the four databases and their indexes from one records file.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "build/build_options.h"
#include "build/database_writer.h"
#include "build/progress.h"
#include "build/records_input.h"
#include "commands.h"
#include "platform/directory_generation.h"
#include "records/database_keys.h"
#include "records/index_file.h"
#include "records/staged_file.h"

namespace keldrun::tools {

namespace {

using build::DatabaseOutcome;
using build::RecordsInput;
using records::DatabaseId;

constexpr uint64_t kLargestDatabase = 0x7FFFFFFF;  // the door's offsets are signed 32-bit
constexpr std::size_t kErrorsShown = 100;
constexpr int kDatabasesAtOnce = 2;

const char kUsage[] =
    "usage: keldrun-admin build [--block-size N] [--rejects FILE] [--wait] [--allow-empty]\n"
    "                           RECORDS DIR\n"
    "\n"
    "Builds tarvo1.dat to tarvo4.dat and their indexes tarvo1x.dat to tarvo4x.dat in DIR\n"
    "(created when missing) from the records file RECORDS: one record a line, fifteen fields\n"
    "separated by \"|\", or a cross-reference CALL|:|TARGET; LF or CR LF line ends.\n"
    "\n"
    "  --block-size N   bytes of database text per index entry (1 to 65535; the default\n"
    "                   is 4096, or more when a database needs it to stay within 32767 entries)\n"
    "  --rejects FILE   write bad lines to FILE and build from the rest; without it any bad\n"
    "                   line stops the build and nothing is written\n"
    "  --wait           wait for another build of DIR to end instead of failing at once\n"
    "  --allow-empty    build even when RECORDS holds no record\n"
    "\n"
    "The new databases are written into DIR.keldrun-staging and then take DIR's place in one\n"
    "step; the generation they replace is kept as DIR.keldrun-previous until the next build\n"
    "(`keldrun-admin rollback DIR` switches back to it). Exit status 75 when another build of\n"
    "DIR is running.\n";

int usage_error(const char* message, const char* detail = "") {
  std::fprintf(stderr, "keldrun-admin build: %s%s\n%s", message, detail, kUsage);
  return 2;
}

bool parse_block_size(const char* text, uint32_t& value) {
  char* end = nullptr;
  errno = 0;
  unsigned long parsed = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || parsed == 0 ||
      parsed > records::kMaxBlockSize) {
    return false;
  }
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void report_rejects(const std::string& path, const RecordsInput& input) {
  std::size_t shown = 0;
  for (const build::RejectedLine& line : input.rejected) {
    if (shown++ == kErrorsShown) {
      std::fprintf(stderr, "%s: ... and %zu more bad lines\n", path.c_str(),
                   input.rejected.size() - kErrorsShown);
      break;
    }
    std::fprintf(stderr, "%s:%llu: %s\n", path.c_str(),
                 static_cast<unsigned long long>(line.line_number), line.reason.c_str());
  }
}

bool write_rejects(const std::string& path, const RecordsInput& input, std::string& error) {
  std::string::size_type slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  records::StagedFile out;
  if (!out.open(directory, name, error)) return false;
  for (const build::RejectedLine& line : input.rejected) {
    if (!out.write(input.text.get() + line.offset, line.length, error) ||
        !out.write("\n", 1, error)) {
      return false;
    }
  }
  return out.finish(error) && out.commit(error);
}

int run_build(const build::BuildOptions& options) {
  constexpr const char* kLabel = "keldrun-admin build";
  // Everything the build will write is checked before anything is changed.
  std::string error;
  if (platform::path_kind(options.dir) == platform::PathKind::kOther) {
    std::fprintf(stderr, "%s: %s: not a directory\n", kLabel, options.dir.c_str());
    return 1;
  }
  if (!options.rejects_path.empty() && !platform::can_write_file(options.rejects_path, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return 1;
  }
  platform::DirectoryLock lock;
  platform::DirectoryLock::Result locked = lock.lock(options.dir, options.wait, error);
  if (locked != platform::DirectoryLock::Result::kLocked) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return locked == platform::DirectoryLock::Result::kBusy ? build::kDirectoryBusyStatus : 1;
  }
  // A build killed before it switched leaves its staging directory: removed here, under
  // the lock, so that no build still writing it can lose it.
  if (!platform::remove_generation(options.dir + platform::kStagingSuffix, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return 1;
  }
  int status = build::build_staging(options, kLabel);
  if (status != 0) return status;
  if (!platform::switch_to_staging(options.dir, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    std::string ignored;
    platform::remove_generation(options.dir + platform::kStagingSuffix, ignored);
    return 1;
  }
  return 0;
}

}  // namespace

int build_command(int argc, char** argv) {
  build::BuildOptions options;
  uint32_t& block_size = options.block_size;
  std::string& rejects_path = options.rejects_path;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--block-size" || arg.rfind("--block-size=", 0) == 0) {
      std::string value;
      if (arg == "--block-size") {
        if (++i >= argc) return usage_error("--block-size needs a value");
        value = argv[i];
      } else {
        value = arg.substr(std::strlen("--block-size="));
      }
      if (!parse_block_size(value.c_str(), block_size)) {
        return usage_error("block size must be 1 to 65535: ", value.c_str());
      }
    } else if (arg == "--rejects" || arg.rfind("--rejects=", 0) == 0) {
      if (arg == "--rejects") {
        if (++i >= argc) return usage_error("--rejects needs a file name");
        rejects_path = argv[i];
      } else {
        rejects_path = arg.substr(std::strlen("--rejects="));
      }
      if (rejects_path.empty()) return usage_error("--rejects needs a file name");
    } else if (arg == "--wait") {
      options.wait = true;
    } else if (arg == "--allow-empty") {
      options.allow_empty = true;
    } else {
      return usage_error("unknown option ", arg.c_str());
    }
  }
  if (operands.size() != 2) return usage_error("expected RECORDS and DIR");
  options.records_path = operands[0];
  options.dir = operands[1];
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();
  if (!rejects_path.empty() && same_file(rejects_path, options.records_path)) {
    return usage_error("the rejects file would overwrite the records file: ", rejects_path.c_str());
  }
  return run_build(options);
}

namespace build {

int build_staging(const BuildOptions& options, const char* label) {
  const std::string& records_path = options.records_path;
  const std::string& rejects_path = options.rejects_path;
  uint32_t block_size = options.block_size;
  const std::string dir = options.dir + platform::kStagingSuffix;

  auto started = std::chrono::steady_clock::now();
  build::Progress progress;
  RecordsInput input;
  std::string error;
  progress.step("reading", 1);
  if (!build::read_records_file(records_path, input, error)) {
    progress.finish();
    std::fprintf(stderr, "%s: %s\n", label, error.c_str());
    return 1;
  }
  build::parse_records(input, progress);
  std::vector<build::WarnedLine> warnings;
  build::check_cross_references(input, warnings);
  progress.finish();
  for (std::size_t shown = 0; shown < warnings.size(); ++shown) {
    if (shown == kErrorsShown) {
      std::fprintf(stderr, "%s: ... and %zu more warnings\n", records_path.c_str(),
                   warnings.size() - kErrorsShown);
      break;
    }
    std::fprintf(stderr, "%s:%llu: %s\n", records_path.c_str(),
                 static_cast<unsigned long long>(warnings[shown].line_number),
                 warnings[shown].reason.c_str());
  }
  if (!warnings.empty()) {
    std::fprintf(stderr, "%s: %zu cross-references name a call sign that is not in the directory\n",
                 label, warnings.size());
  }
  if (!input.rejected.empty()) {
    report_rejects(records_path, input);
    if (rejects_path.empty()) {
      std::fprintf(stderr,
                   "%s: %zu bad lines in %s; nothing written (--rejects FILE "
                   "builds from the good lines)\n",
                   label, input.rejected.size(), records_path.c_str());
      return 1;
    }
  }

  uint64_t longest = 0;
  uint64_t total_bytes = 0;
  for (DatabaseId database : records::kAllDatabases) {
    uint64_t length = build::database_length(database, input);
    if (length > kLargestDatabase) {
      std::fprintf(stderr, "%s: %s would be %llu bytes, more than 2147483647\n", label,
                   records::database_file_name(database), static_cast<unsigned long long>(length));
      return 1;
    }
    longest = std::max(longest, length);
    total_bytes += length;
  }
  if (block_size == 0) block_size = records::default_block_size(longest);
  if (block_size == 0 ||
      records::block_count(longest, block_size) > static_cast<uint64_t>(records::kMaxEntryCount)) {
    std::fprintf(stderr,
                 "%s: block size %u gives more than %d index entries for a "
                 "database of %llu bytes\n",
                 label, block_size, records::kMaxEntryCount,
                 static_cast<unsigned long long>(longest));
    return 1;
  }

  if (!options.allow_empty && input.records.size() == input.cross_references) {
    std::fprintf(stderr,
                 "%s: %s holds no record; nothing written (--allow-empty builds an empty "
                 "directory)\n",
                 label, records_path.c_str());
    return 1;
  }
  if (!platform::make_directory(dir, error)) {
    std::fprintf(stderr, "%s: %s\n", label, error.c_str());
    return 1;
  }
  bool created_dir = true;
  auto fail = [&](const std::string& message) {
    progress.finish();
    std::fprintf(stderr, "%s: %s\n", label, message.c_str());
    return 1;
  };

  records::StagedFile database_files[records::kDatabaseCount];
  records::StagedFile index_files[records::kDatabaseCount];
  bool opened = true;
  for (int d = 0; d < records::kDatabaseCount && opened; ++d) {
    DatabaseId database = records::kAllDatabases[d];
    opened = database_files[d].open(dir, records::database_file_name(database), error) &&
             index_files[d].open(dir, records::index_file_name(database), error);
  }
  if (!opened) {
    for (auto& file : database_files) file.discard();
    for (auto& file : index_files) file.discard();
    if (created_dir) platform::remove_generation(dir, error);
    return fail(error);
  }

  // Each database being sorted holds a sort array of a quarter of the records file or more:
  // two at a time keep the peak memory well within three times the file. A written database
  // is synced by a thread of its own, which needs no memory, so that the disk takes it while
  // the next one sorts.
  DatabaseOutcome outcomes[records::kDatabaseCount];
  std::atomic<uint64_t> written{0};
  std::atomic<int> next_database{0};
  std::atomic<int> running{kDatabasesAtOnce};
  bool ok[records::kDatabaseCount] = {};
  std::thread syncs[records::kDatabaseCount];
  std::vector<std::thread> workers;
  for (int w = 0; w < kDatabasesAtOnce; ++w) {
    workers.emplace_back([&] {
      for (int d = next_database++; d < records::kDatabaseCount; d = next_database++) {
        if (!build::write_database(records::kAllDatabases[d], input, block_size, database_files[d],
                                   index_files[d], outcomes[d], written)) {
          continue;
        }
        syncs[d] = std::thread([&, d] {
          ok[d] = database_files[d].finish(outcomes[d].error) &&
                  index_files[d].finish(outcomes[d].error);
        });
      }
      --running;
    });
  }
  progress.step("writing", total_bytes);
  while (running.load() > 0) {
    progress.update(written.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (auto& worker : workers) worker.join();
  for (auto& sync : syncs) {
    if (sync.joinable()) sync.join();
  }
  progress.update(total_bytes);
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    if (!ok[d]) {
      for (auto& file : database_files) file.discard();
      for (auto& file : index_files) file.discard();
      if (created_dir) platform::remove_generation(dir, error);
      return fail(outcomes[d].error);
    }
  }
  // Each index goes into place right before its database, so that the two are out of step
  // for as short a time as possible.
  std::vector<records::StagedFile*> order;
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    order.push_back(&index_files[d]);
    order.push_back(&database_files[d]);
  }
  auto fail_staged = [&](const std::string& message) {
    std::string ignored;
    platform::remove_generation(dir, ignored);
    return fail(message);
  };
  if (!records::commit_all(order, dir, error)) return fail_staged(error);
  if (!rejects_path.empty() && !write_rejects(rejects_path, input, error)) {
    return fail_staged(error);
  }
  progress.finish();

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  uint64_t records_count = input.records.size() - input.cross_references;
  std::printf("built %s: %llu records, %llu cross-references, %zu rejected; ", options.dir.c_str(),
              static_cast<unsigned long long>(records_count),
              static_cast<unsigned long long>(input.cross_references), input.rejected.size());
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    std::printf("%s %llu lines, ", records::database_file_name(records::kAllDatabases[d]),
                static_cast<unsigned long long>(outcomes[d].lines));
  }
  std::printf("%llu bytes; block size %u; %.2f s\n", static_cast<unsigned long long>(total_bytes),
              block_size, seconds);
  if (outcomes[0].repeated_keys > 0) {
    std::fprintf(stderr,
                 "%s: note: %llu lines repeat the call sign of the line before; "
                 "a call-sign look-up shows the first of them\n",
                 label, static_cast<unsigned long long>(outcomes[0].repeated_keys));
  }
  return 0;
}

}  // namespace build

}  // namespace keldrun::tools
