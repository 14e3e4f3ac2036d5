// keldrun-admin update: the weekly job in one command. Imports the dumps, builds a new
// generation of the directory from them and the records files given, checks it, and switches
// to it, all under the directory's build lock; a failed step leaves the live generation as
// it was, names the step and exits non-zero.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build/build_options.h"
#include "cli/command_line.h"
#include "commands.h"
#include "import/ised_import.h"
#include "import/uls_import.h"
#include "platform/directory_generation.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "update/update_options.h"

namespace keldrun::tools {
namespace {

using update::UpdateOptions;

constexpr const char kLabel[] = "keldrun-admin update";

constexpr const char* kDescription =
    "Imports the US dump DUMP (folder or zip) with its dailies and the Canadian list FILE,\n"
    "adds each records file as it is, builds a new generation of the database directory DIR from "
    "all of them,\n"
    "checks it with `check`, and makes it live in one step; the generation it replaces is\n"
    "kept as DIR.keldrun-previous (`keldrun-admin rollback DIR` switches back). When a step\n"
    "fails, DIR is left as it was: the message names the step and the exit status is 1 (75\n"
    "when another build of DIR is running; --wait waits for it). --max-malformed, --year,\n"
    "--block-size and --allow-empty are passed to the importers and the builder.";

void define_command_line(cli::CommandLine& line, UpdateOptions& options) {
  line.text("--uls", options.uls, "DUMP", "the US licence dump: its folder or zip archive");
  line.texts("--uls-daily", options.uls_dailies, "DAILY",
             "a daily file of the US dump to lay over it, as import-uls --daily\n"
             "(may be given more than once)");
  line.flag("--allow-gaps", options.allow_gaps,
            "apply the dailies even when a day's daily is missing (as import-uls)");
  line.text("--ised", options.ised, "FILE", "the Canadian amateur list (text or zip)");
  line.texts("--records", options.records, "FILE",
             "a records file added as it is (may be given more than once)");
  line.flag("--wait", options.wait, "wait for another build of DIR to end instead of failing");
  line.fraction("--max-malformed", options.max_malformed_percent, 0, 100, "PERCENT",
                "fail when more than PERCENT of the rows of a dump file are malformed\n"
                "(default 1)");
  line.number("--year", options.year, 1950, 2090, "YYYY",
              "the year the door shows the dates in (default: this year)");
  line.number("--block-size", options.block_size, 1, 65535, "N",
              "bytes of database text per index entry (default: the builder's)");
  line.flag("--allow-empty", options.allow_empty, "build even when the inputs hold no record");
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the live database directory");
}

int step_failed(const char* step, const std::string& dir) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: step \"%s\" failed; %s is unchanged\n", kLabel, step, dir.c_str());
  return 1;
}

// Appends the file `path` to `out`, with a line end after a last line that lacks one.
bool append_records(const std::string& path, platform::StagedFile& out, std::string& error) {
  std::string bytes;
  if (!platform::read_regular_file(path, bytes, error)) {
    error = path + ": cannot open: " + error;
    return false;
  }
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return out.write(bytes.data(), bytes.size(), error);
}

int run_update(const UpdateOptions& options) {
  const std::string& dir = options.dir;
  std::string error;
  if (platform::path_kind(dir) == platform::PathKind::kOther) {
    std::fprintf(stderr, "%s: %s: not a directory\n", kLabel, dir.c_str());
    return 1;
  }
  platform::DirectoryLock lock;
  platform::DirectoryLock::Result locked = lock.lock(dir, options.wait, error);
  if (locked != platform::DirectoryLock::Result::kLocked) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return locked == platform::DirectoryLock::Result::kBusy ? build::kDirectoryBusyStatus : 1;
  }
  // Leftovers of a killed update or build, removed under the lock.
  const std::string work = dir + platform::kUpdateWorkSuffix;
  const std::string staging = dir + platform::kStagingSuffix;
  if (!platform::remove_generation(work, error) || !platform::remove_generation(staging, error) ||
      !platform::make_directory(work, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return step_failed("prepare", dir);
  }
  auto clean_up = [&] {
    std::string ignored;
    platform::remove_generation(staging, ignored);
    platform::remove_generation(work, ignored);
  };
  int year = options.year != 0 ? options.year : platform::current_year();
  std::vector<std::string> parts;
  if (!options.uls.empty()) {
    UlsImportOptions uls;
    uls.input = options.uls;
    uls.dailies = options.uls_dailies;
    uls.allow_gaps = options.allow_gaps;
    uls.output = work + "/uls.txt";
    uls.current_year = year;
    uls.progress = options.progress;
    if (options.max_malformed_percent >= 0)
      uls.max_malformed_percent = options.max_malformed_percent;
    UlsImportReport report;
    if (!run_uls_import(uls, report, stderr)) {
      clean_up();
      return step_failed("import-uls", dir);
    }
    std::fputs(uls_summary(report).c_str(), stdout);
    parts.push_back(uls.output);
  }
  if (!options.ised.empty()) {
    IsedImportOptions ised;
    ised.input = options.ised;
    ised.output = work + "/ised.txt";
    ised.progress = options.progress;
    if (options.max_malformed_percent >= 0) {
      ised.max_malformed_percent = options.max_malformed_percent;
    }
    IsedImportReport report;
    if (!run_ised_import(ised, report, stderr)) {
      clean_up();
      return step_failed("import-ised", dir);
    }
    std::fputs(ised_summary(report).c_str(), stdout);
    parts.push_back(ised.output);
  }
  parts.insert(parts.end(), options.records.begin(), options.records.end());
  {
    platform::StagedFile joined;
    bool ok = joined.open(work, "records.txt", error);
    for (const std::string& part : parts) ok = ok && append_records(part, joined, error);
    ok = ok && joined.commit(error);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
      clean_up();
      return step_failed("join", dir);
    }
  }
  build::BuildOptions build_options;
  build_options.records_path = work + "/records.txt";
  build_options.dir = dir;
  build_options.block_size = options.block_size;
  build_options.allow_empty = options.allow_empty;
  build_options.progress = options.progress;
  if (build::build_staging(build_options, kLabel) != 0) {
    clean_up();
    return step_failed("build", dir);
  }
  std::string check_name = "check";
  std::string no_progress = "--no-progress";
  std::string check_dir = staging;
  std::vector<char*> check_argv = {check_name.data()};
  if (!options.progress) check_argv.push_back(no_progress.data());
  check_argv.push_back(check_dir.data());
  check_argv.push_back(nullptr);
  if (check_command(static_cast<int>(check_argv.size()) - 1, check_argv.data()) != 0) {
    clean_up();
    return step_failed("check", dir);
  }
  std::fflush(stdout);
  if (!platform::switch_to_staging(dir, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    clean_up();
    return step_failed("switch", dir);
  }
  clean_up();
  std::printf("%s: the new generation is live; the one it replaced is %s%s\n", dir.c_str(),
              dir.c_str(), platform::kPreviousSuffix);
  return 0;
}

}  // namespace

int update_command(int argc, char** argv) {
  // Standard output goes out a line at a time, so that where it shares one pipe with standard
  // error (a cron job's mail) every summary stands before the failure that follows it and the
  // last line names the step that failed.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  UpdateOptions options;
  cli::CommandLine command_line("update", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  if (options.uls.empty() && !options.uls_dailies.empty()) {
    return command_line.usage_error("--uls-daily needs the weekly dump it is laid over (--uls)");
  }
  if (options.uls.empty() && options.ised.empty() && options.records.empty()) {
    return command_line.usage_error("nothing to update from: give --uls, --ised or --records");
  }
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();
  return run_update(options);
}

}  // namespace keldrun::tools
