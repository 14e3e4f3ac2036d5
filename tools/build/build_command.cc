// SPDX-License-Identifier: MIT
// keldrun-admin build: the four databases and their indexes from one records file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "build/build_options.h"
#include "build/database_writer.h"
#include "build/records_input.h"
#include "cli/command_line.h"
#include "cli/plural.h"
#include "cli/printable_text.h"
#include "cli/progress_bar.h"
#include "commands.h"
#include "generation/generation_switch.h"
#include "platform/directory_generation.h"
#include "platform/file_identity.h"
#include "platform/memory_advice.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "records/database_keys.h"
#include "records/index_file.h"

namespace keldrun::tools {

namespace {

using build::DatabaseOutcome;
using build::RecordsInput;
using format::Database;

// Turns one records file into four sorted databases with an index each, and makes them the live
// generation of a directory. build_command() parses the options, run_build() checks the paths,
// takes the lock and switches generations, and build_staging() does the work between those two
// steps. Within it the input is read, parsed and measured before the staging directory is made, so
// bad input leaves no files behind. One thread then sorts the databases in turn while a writer
// thread per database writes what is sorted, and the calling thread draws the progress. The switch
// happens only after build_staging() returns 0.
constexpr uint64_t kLargestDatabase = 0x7FFFFFFF;  // the door's offsets are signed 32-bit
constexpr std::size_t kErrorsShown = 100;

constexpr const char* kDescription =
    "Builds tarvo1.dat to tarvo4.dat and their indexes tarvo1x.dat to tarvo4x.dat in DIR\n"
    "(created when missing) from the records file RECORDS: one record a line, fifteen fields\n"
    "separated by \"|\", or a cross-reference CALL|:|TARGET; LF or CR LF line ends.\n"
    "\n"
    "The new databases are written into DIR.keldrun-staging and then take DIR's place in one\n"
    "step; the generation they replace is kept as DIR.keldrun-previous until the next build\n"
    "(`keldrun-admin rollback DIR` switches back to it). Exit status 75 when another build of\n"
    "DIR is running.";

// Ties each option to the field it fills. The block size has a lower bound of 1, so the 0 that the
// field starts with can only mean that the option was not given, and build_staging() then picks
// the default.
void define_command_line(cli::CommandLine& line, build::BuildOptions& options) {
  line.number("--block-size", options.block_size, 1, records::kMaxBlockSize, "N",
              "bytes of database text per index entry (1 to 65535; the default\n"
              "is 4096, or more when a database needs it to stay within 32767 entries)");
  line.text("--rejects", options.rejects_path, "FILE",
            "write bad lines to FILE and build from the rest; without it any bad\n"
            "line stops the build and nothing is written");
  line.flag("--wait", options.wait,
            "wait for another build of DIR to end instead of failing at once");
  line.flag("--allow-empty", options.allow_empty, "build even when RECORDS holds no record");
  line.progress_switch(options.progress);
  line.operand("RECORDS", options.records_path, "the records file");
  line.operand("DIR", options.dir, "the database directory");
}

void report_rejects(const std::string& path, const RecordsInput& input) {
  std::size_t shown = 0;
  for (const build::RejectedLine& line : input.rejected) {
    // With 250 bad lines the first 100 are printed, and the 101st pass prints "and 150 more" and
    // stops.
    if (shown++ == kErrorsShown) {
      std::fprintf(
          stderr, "%s: ... and %s more\n", path.c_str(),
          cli::count_of(input.rejected.size() - kErrorsShown, "bad line", "bad lines").c_str());
      break;
    }
    std::fprintf(stderr, "%s:%llu: %s\n", path.c_str(),
                 static_cast<unsigned long long>(line.line_number),
                 cli::printable_text(line.reason).c_str());
  }
}

// Copies the rejected lines out of the input text, which must still be in memory, by their offset
// and length, each followed by a line feed. The file is staged and takes its name only at the
// commit, so a failed write returns before that point.
bool write_rejects(const std::string& path, const RecordsInput& input, std::string& error) {
  platform::StagedFile out;
  if (!out.open(path, error)) return false;
  for (const build::RejectedLine& line : input.rejected) {
    if (!out.write(input.text.get() + line.offset, line.length, error) ||
        !out.write("\n", 1, error)) {
      return false;
    }
  }
  return out.commit(error);
}

int run_build(const build::BuildOptions& options) {
  constexpr const char* kLabel = "keldrun-admin build";
  // Everything the build will write is checked before anything is changed.
  std::string error;
  // DIR is made when missing, but not its parent, which also holds its lock file.
  const std::string parent = platform::parent_of(options.dir);
  if (platform::PathKind kind = platform::path_kind(parent);
      kind != platform::PathKind::kDirectory) {
    std::fprintf(stderr, "%s: %s: %s %s\n", kLabel, options.dir.c_str(), parent.c_str(),
                 kind == platform::PathKind::kMissing ? "does not exist; create it first"
                                                      : "is not a directory");
    return 1;
  }
  // Lives until run_build() returns, so it spans both the build and the switch; build_staging()
  // relies on the lock being held throughout.
  GenerationSwitch generations(options.dir, kLabel);
  if (!generations.directory_or_missing()) return 1;
  // Tested now because the rejects are written last: a bad path would otherwise show up only after
  // the whole build.
  if (!options.rejects_path.empty() && !platform::can_write_file(options.rejects_path, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return 1;
  }
  // A records file that cannot be read is refused before the lock file is made.
  {
    platform::RegularFileReader records;
    if (!records.open(options.records_path, error)) {
      std::fprintf(stderr, "%s: %s: cannot open: %s\n", kLabel, options.records_path.c_str(),
                   error.c_str());
      return 1;
    }
  }
  // A status other than 0 is passed on as the exit status, so that a caller can tell a directory
  // that is busy (75) from a build that failed (1).
  if (int status = generations.begin(options.wait); status != 0) return status;
  if (int status = build::build_staging(options, kLabel); status != 0) return status;
  return generations.switch_to_staging() ? 0 : 1;
}

}  // namespace

// A status of 0 or more from the parser ends the command; a negative one lets it go on. Trailing
// slashes are then taken off DIR because suffixes are appended to it: "db/" would give a staging
// directory inside db instead of "db.keldrun-staging" beside it. A lone "/" is left as it is.
int build_command(int argc, char** argv) {
  build::BuildOptions options;
  cli::CommandLine command_line("build", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();
  // The rejects file is committed over whatever has its name, so naming the records file, even by
  // another path, would replace the input with its bad lines.
  if (!options.rejects_path.empty() &&
      platform::same_file(options.rejects_path, options.records_path)) {
    return command_line.usage_error("the rejects file would overwrite the records file: " +
                                    options.rejects_path);
  }
  return run_build(options);
}

namespace build {

int build_staging(const BuildOptions& options, const char* label) {
  const std::string& records_path = options.records_path;
  const std::string& rejects_path = options.rejects_path;
  // A copy, since 0 is replaced below by a default that depends on the size of the largest
  // database.
  uint32_t block_size = options.block_size;
  const std::string dir = options.dir + platform::kStagingSuffix;

  auto started = std::chrono::steady_clock::now();
  // The build frees and allocates buffers of some MiB in turn (its sort arrays and orders).
  platform::return_freed_buffers();
  cli::ProgressBar progress(options.progress);
  RecordsInput input;
  std::string error;
  progress.step("reading", 1);
  if (!build::read_records_file(records_path, input, error)) {
    // The bar is ended before anything goes to standard error, here and in fail() below.
    progress.finish();
    std::fprintf(stderr, "%s: %s\n", label, error.c_str());
    return 1;
  }
  build::parse_records(input, progress);
  std::vector<build::WarnedLine> warnings;
  // Runs after all lines are parsed, as a cross-reference may name a call sign that comes later in
  // the file. What it finds is only warned about and does not stop the build.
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
                 cli::printable_text(warnings[shown].reason).c_str());
  }
  if (!warnings.empty()) {
    std::fprintf(stderr, "%s: %zu cross-references name a call sign that is not in the directory\n",
                 label, warnings.size());
  }
  // Bad lines are listed in either case, but without a rejects file the build ends here, before
  // the staging directory exists.
  if (!input.rejected.empty()) {
    report_rejects(records_path, input);
    if (rejects_path.empty()) {
      std::fprintf(stderr,
                   "%s: %s in %s; nothing written (--rejects FILE "
                   "builds from the good lines)\n",
                   label, cli::count_of(input.rejected.size(), "bad line", "bad lines").c_str(),
                   records_path.c_str());
      return 1;
    }
  }

  // The longest database decides the block size, which all four share; the total is the progress
  // bar's full length.
  uint64_t longest = 0;
  uint64_t total_bytes = 0;
  for (format::Database database : records::kAllDatabases) {
    // Computed from the parsed records alone, counting the first line and each line's CR LF, so an
    // oversized database is refused before sorting or writing. Cross-references count only towards
    // the call-sign database.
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
  // The test for 0 comes first so that block_count() is not asked about a block size of 0. An
  // explicit size can fail here too: with 32767 entries of 4096 bytes, an index covers about 134
  // million bytes, and a longer database needs larger blocks.
  if (block_size == 0 ||
      records::block_count(longest, block_size) > static_cast<uint64_t>(records::kMaxEntryCount)) {
    std::fprintf(stderr,
                 "%s: block size %u gives more than %d index entries for a "
                 "database of %llu bytes\n",
                 label, block_size, records::kMaxEntryCount,
                 static_cast<unsigned long long>(longest));
    return 1;
  }

  // input.records holds the cross-references as well, so equal counts mean that there is no real
  // record: true of an empty file and of one with three cross-references and nothing else.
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
  // Returns 1 so that callers can write `return fail(...)`.
  auto fail = [&](const std::string& message) {
    progress.finish();
    std::fprintf(stderr, "%s: %s\n", label, message.c_str());
    return 1;
  };

  // Declared ahead of the threads, which refer to these files and must be joined before they go
  // away.
  platform::StagedFile database_files[records::kDatabaseCount];
  platform::StagedFile index_files[records::kDatabaseCount];
  bool opened = true;
  for (int d = 0; d < records::kDatabaseCount && opened; ++d) {
    format::Database database = records::kAllDatabases[d];
    // The && and the loop condition stop at the first failure, so error still describes that one.
    opened = database_files[d].open(dir, records::database_file_name(database), error) &&
             index_files[d].open(dir, records::index_file_name(database), error);
  }
  if (!opened) {
    // The files are discarded before the directory that holds them is removed.
    for (auto& file : database_files) file.discard();
    for (auto& file : index_files) file.discard();
    std::string ignored;  // the first failure is the one reported
    platform::remove_generation(dir, ignored);
    return fail(error);
  }

  // The databases are sorted one after another, each by all the build's threads, and each is
  // written (by as many threads) and synced while the next ones sort: the disk takes the first
  // database while the last is still sorting. Only the database
  // being sorted holds a sort array (16 bytes a record); one sorted holds 4 bytes a record until it
  // is written.
  const unsigned threads = build::build_threads();
  DatabaseOutcome outcomes[records::kDatabaseCount];
  // Shared by the four writers, which add the bytes they have written, while the calling thread
  // reads it for the progress bar.
  std::atomic<uint64_t> written{0};
  std::mutex done_mutex;
  std::condition_variable done_signal;
  bool done = false;
  // Each writer sets only its own element, and the elements are read only after the threads are
  // joined, so they need no lock.
  bool ok[records::kDatabaseCount] = {};
  std::thread writers[records::kDatabaseCount];
  std::thread sorter([&] {
    for (int d = 0; d < records::kDatabaseCount; ++d) {
      std::vector<uint32_t> order =
          build::sorted_records(records::kAllDatabases[d], input, threads);
      // d and order are captured by value because the loop moves on while the writer runs; a
      // reference to d would soon name another database. Moving order hands over the array without
      // a copy and frees it when that writer is done.
      writers[d] = std::thread([&, d, order = std::move(order)] {
        // The && chain finishes the files only after the write succeeded, and leaves the first
        // failure's message in this database's outcome.
        ok[d] = build::write_sorted_database(records::kAllDatabases[d], input, order, block_size,
                                             database_files[d], index_files[d], outcomes[d],
                                             written, threads) &&
                database_files[d].finish(outcomes[d].error) &&
                index_files[d].finish(outcomes[d].error);
      });
    }
    // The writers are joined here, so done means that all four databases are written and finished,
    // not merely sorted.
    for (auto& writer : writers) writer.join();
    std::lock_guard<std::mutex> lock(done_mutex);
    done = true;
    done_signal.notify_one();
  });
  progress.step("writing", total_bytes);
  {
    std::unique_lock<std::mutex> lock(done_mutex);
    // wait_for() returns false after each 100 ms in which done is not set, which makes the loop
    // redraw the bar; the predicate also covers a signal sent before the wait began.
    while (!done_signal.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
      progress.update(written.load());
    }
  }
  // After this join the outcomes and ok flags written by the other threads can be read without a
  // lock.
  sorter.join();
  progress.update(total_bytes);
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    // One failed database gives up all four, as a generation is only of use complete. With several
    // failures, the one earliest in database order is reported.
    if (!ok[d]) {
      for (auto& file : database_files) file.discard();
      for (auto& file : index_files) file.discard();
      std::string ignored;
      platform::remove_generation(dir, ignored);
      return fail(outcomes[d].error);
    }
  }
  // Each index goes into place right before its database, so that the two are out of step
  // for as short a time as possible.
  std::vector<platform::StagedFile*> order;
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    order.push_back(&index_files[d]);
    order.push_back(&database_files[d]);
  }
  // Used from the commit on, when the staging directory is removed as a whole. The removal gets a
  // string of its own because message refers to error, which it could otherwise overwrite.
  auto fail_staged = [&](const std::string& message) {
    std::string ignored;
    platform::remove_generation(dir, ignored);
    return fail(message);
  };
  if (!platform::commit_all(order, dir, error)) return fail_staged(error);
  // Written only once the databases are committed in staging. A failure here returns 1, so the
  // caller does not switch and the live generation stays.
  if (!rejects_path.empty() && !write_rejects(rejects_path, input, error)) {
    return fail_staged(error);
  }
  progress.finish();

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Cross-references are taken out of the record count, but the call-sign database has a line for
  // each of them: 1000 records and 20 cross-references give 1020 lines there and 1000 in each of
  // the others.
  uint64_t records_count = input.records.size() - input.cross_references;
  std::printf("built %s: %s, %s, %zu rejected; ", options.dir.c_str(),
              cli::count_of(records_count, "record", "records").c_str(),
              cli::count_of(input.cross_references, "cross-reference", "cross-references").c_str(),
              input.rejected.size());
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    std::printf("%s %s, ", records::database_file_name(records::kAllDatabases[d]),
                cli::count_of(outcomes[d].lines, "line", "lines").c_str());
  }
  std::printf("%llu bytes; block size %u; %.2f s\n", static_cast<unsigned long long>(total_bytes),
              block_size, seconds);
  // write_sorted_database() sets this count to 0 for the databases not sorted by call sign alone.
  // Each line is compared with the one before it, so three lines with one call sign count as two
  // repeats. This is a note, not a failure.
  if (outcomes[0].repeated_keys > 0) {
    std::fprintf(stderr,
                 "%s: note: %s the call sign of the line before; "
                 "a call-sign look-up shows the first of them\n",
                 label,
                 cli::count_of(outcomes[0].repeated_keys, "line repeats", "lines repeat").c_str());
  }
  return 0;
}

}  // namespace build

}  // namespace keldrun::tools
