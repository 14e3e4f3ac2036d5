// SPDX-License-Identifier: MIT
// keldrun-admin update: the weekly job in one command. Imports the dumps, builds a new
// generation of the directory from them and the records files given, checks it, and switches
// to it, all under the directory's build lock; a failed step leaves the live generation as
// it was, names the step and exits non-zero.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build/build_options.h"
#include "check/directory_check.h"
#include "cli/command_line.h"
#include "commands.h"
#include "format/database_table.h"
#include "generation/generation_switch.h"
#include "import/ised_import.h"
#include "import/uls_import.h"
#include "platform/directories.h"
#include "platform/directory_generation.h"
#include "platform/file_status.h"
#include "platform/memory_advice.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "update/generation_report.h"
#include "update/record_prints.h"
#include "update/records_join.h"
#include "update/update_options.h"

namespace keldrun::tools {
namespace {

using update::UpdateOptions;

constexpr const char kLabel[] = "keldrun-admin update";

constexpr const char* kDescription =
    "Imports the US dump DUMP (folder or zip) with its dailies and the Canadian list FILE,\n"
    "adds each records file as it is, builds a new generation of the database directory DIR\n"
    "from all of them, checks it with `check`, and makes it live in one step; the generation\n"
    "it replaces is kept as DIR.keldrun-previous (`keldrun-admin rollback DIR` switches\n"
    "back). When the records are the same as the live generation's, nothing is built or\n"
    "switched (status 0).\n"
    "It prints what changed (records added, removed and changed by input, cross-references\n"
    "added and removed) and keeps that report in the generation (`keldrun-admin status DIR`\n"
    "shows it); the importers' rejects lists go to DIR.keldrun-rejects-uls.txt and\n"
    "DIR.keldrun-rejects-ised.txt. When a step fails, DIR is left as it was: the message\n"
    "names the step and the exit status is 1 (75 when another build of DIR is running;\n"
    "--wait waits for it). --max-malformed, --year, --block-size and --allow-empty are\n"
    "passed to the importers and the builder.";

void define_command_line(cli::CommandLine& line, UpdateOptions& options) {
  line.text("--uls", options.uls, "DUMP", "the US licence dump: its folder or zip archive");
  line.texts("--uls-daily", options.uls_dailies, "DAILY",
             "a daily file of the US dump to lay over it, as import-uls --daily\n"
             "(may be given more than once)");
  line.text("--uls-downloads", options.uls_downloads, "FOLDER",
            "the folder fetch-uls downloads into: its l_amat.zip as --uls, and every\n"
            "l_am_DAY.zip in it as --uls-daily");
  line.flag("--allow-gaps", options.allow_gaps,
            "apply the dailies even when a day's daily is missing (as import-uls)");
  line.text("--ised", options.ised, "FILE", "the Canadian amateur list (text or zip)");
  line.texts("--records", options.records, "FILE",
             "a records file added as it is (may be given more than once)");
  line.flag("--wait", options.wait, "wait for another build of DIR to end instead of failing");
  line.texts("--max-malformed", options.max_malformed, "[SOURCE=]PERCENT",
             "fail when more than PERCENT of the rows of a dump file are malformed\n"
             "(default 1); SOURCE uls or ised sets it for that input only (may be\n"
             "given more than once: --max-malformed 1 --max-malformed uls=0.5)");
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

// Appends the file `path` to `out`, with a line end after a last line that lacks one, and
// takes the prints of its lines as those of the input `label`.
bool append_records(const std::string& path, const std::string& label, platform::StagedFile& out,
                    update::RecordPrints& prints, std::string& error) {
  platform::RegularFileReader file;
  if (!file.open(path, error)) {
    error = path + ": cannot open: " + error;
    return false;
  }
  prints.begin_source(label);
  auto read = [&](char* into, std::size_t count, std::string& read_error) {
    long got = file.read(into, count, read_error);
    if (got < 0) read_error = path + ": cannot open: " + read_error;
    return got;
  };
  auto write = [&](const char* bytes, std::size_t count, std::string& write_error) {
    return out.write(bytes, count, write_error);
  };
  return update::join_records(read, write, prints, error);
}

// Removes a file of the work directory that the update no longer needs. One that cannot be
// removed goes with the work directory at the end.
void remove_work_file(const std::string& path) {
  std::string ignored;
  platform::remove_generation(path, ignored);
}

// Where an importer's rejects list goes: beside the directory, so that it outlives the run.
std::string rejects_path(const std::string& dir, const char* source) {
  return dir + ".keldrun-rejects-" + source + ".txt";
}

// The inputs the report names, with their sizes and times.
update::ReportInput report_input(const std::string& label, const std::string& path) {
  update::ReportInput input;
  input.label = label;
  input.path = path;
  platform::FileStatus status;
  std::string ignored;
  if (platform::file_status(path, status, ignored) && !status.directory) {
    input.known = true;
    input.size = status.size;
    input.modified_seconds = status.modified_seconds;
  } else if (status.directory) {
    // A dump unpacked into a folder: its files' sizes and their latest time.
    input.known = true;
    for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) {
      platform::FileStatus file;
      if (!platform::file_status(path + "/" + name, file, ignored)) continue;
      input.size += file.size;
      input.modified_seconds = std::max(input.modified_seconds, file.modified_seconds);
    }
  }
  return input;
}

// The sizes of the eight database files in `dir` (0 for one that is missing).
std::vector<std::pair<std::string, uint64_t>> database_sizes(const std::string& dir) {
  std::vector<std::pair<std::string, uint64_t>> sizes;
  for (const format::DatabaseFormat& database : format::kDatabaseFormats) {
    for (const char* name : {database.text_file, database.index_file}) {
      platform::FileStatus status;
      std::string ignored;
      bool known = platform::file_status(dir + "/" + name, status, ignored);
      sizes.emplace_back(name, known ? status.size : 0);
    }
  }
  return sizes;
}

// The prints of the live generation, when an update built it and its files are as built.
bool live_prints(const std::string& dir, update::RecordPrints& prints) {
  std::string bytes, error;
  if (platform::path_kind(dir + "/" + update::kPrintsFile) == platform::PathKind::kMissing ||
      !platform::read_regular_file(dir + "/" + update::kPrintsFile, bytes, error) ||
      !prints.parse(bytes, error)) {
    return false;
  }
  return true;
}

// Writes the prints to the file `path` of the work directory and lets them go, so that the
// memory they take is free for the build and the check.
bool set_prints_aside(update::RecordPrints& prints, const std::string& path, std::string& error) {
  platform::StagedFile file;
  std::string bytes = prints.serialise();
  prints = update::RecordPrints();
  return file.open(path, error) && file.write(bytes.data(), bytes.size(), error) &&
         file.commit(error);
}

// Writes the prints set aside in `set_aside`, with the sizes of the databases built, and the
// report into the staging directory `staging`.
bool keep_report(const std::string& staging, const std::string& set_aside,
                 const std::string& report, std::string& error) {
  update::RecordPrints prints;
  {
    std::string bytes;
    if (!platform::read_regular_file(set_aside, bytes, error)) {
      error = set_aside + ": cannot open: " + error;
      return false;
    }
    if (!prints.parse(bytes, error)) {
      error = set_aside + ": " + error;
      return false;
    }
  }
  prints.set_databases(database_sizes(staging));
  platform::StagedFile prints_file, report_file;
  std::string bytes = prints.serialise();
  prints = update::RecordPrints();
  return prints_file.open(staging, update::kPrintsFile, error) &&
         prints_file.write(bytes.data(), bytes.size(), error) &&
         report_file.open(staging, update::kReportFile, error) &&
         report_file.write(report.data(), report.size(), error) &&
         platform::commit_all({&prints_file, &report_file}, staging, error);
}

uint64_t listed_rows(const std::vector<FileCounts>& files) {
  uint64_t rows = 0;
  for (const FileCounts& counts : files)
    rows += counts.count(RowReason::kMalformed) + counts.repaired;
  return rows;
}

// The weekly and the dailies of a fetch-uls folder: l_amat.zip and every l_am_DAY.zip.
bool add_downloads(UpdateOptions& options) {
  std::string folder = options.uls_downloads;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> names;
  std::string error;
  if (!platform::directory_entries(folder, names, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return false;
  }
  options.uls = folder + "/l_amat.zip";
  for (const std::string& name : names) {
    bool daily = name.size() == 12 && name.rfind("l_am_", 0) == 0 &&
                 name.compare(8, 4, ".zip") == 0 && name != "l_amat.zip";
    if (daily) options.uls_dailies.push_back(folder + "/" + name);
  }
  return true;
}

int run_update(const UpdateOptions& options) {
  const std::string& dir = options.dir;
  std::string error;
  // The steps free and allocate buffers of some MiB in turn (the import's tables, the build's
  // sort arrays): each goes back to the system when freed, so that no step's leftovers add to
  // the next one's peak.
  platform::return_freed_buffers();
  GenerationSwitch generations(dir, kLabel);
  if (!generations.directory_or_missing()) return 1;
  // Leftovers of a killed update or build are removed under the lock.
  if (int status = generations.begin(options.wait); status != 0) {
    return generations.locked() ? step_failed("prepare", dir) : status;
  }
  if (!generations.make_work_directory()) return step_failed("prepare", dir);
  const std::string& work = generations.work();
  const std::string& staging = generations.staging();
  update::GenerationReport report;
  report.built_seconds = platform::current_seconds();
  int year = options.year != 0 ? options.year : platform::current_year();
  struct Part {
    std::string path;
    std::string label;
    bool work_file = false;  // an importer's output, removed once it is joined
  };
  std::vector<Part> parts;
  if (!options.uls.empty()) {
    UlsImportOptions uls;
    uls.input = options.uls;
    uls.dailies = options.uls_dailies;
    uls.allow_gaps = options.allow_gaps;
    uls.output = work + "/uls.txt";
    uls.rejects = rejects_path(dir, "uls");
    uls.current_year = year;
    uls.progress = options.progress;
    if (options.uls_max_malformed_percent >= 0)
      uls.max_malformed_percent = options.uls_max_malformed_percent;
    report.inputs.push_back(report_input("US dump", options.uls));
    for (const std::string& daily : options.uls_dailies) {
      report.inputs.push_back(report_input("US daily", daily));
    }
    UlsImportReport imported;
    if (!run_uls_import(uls, imported, stderr)) {
      std::fprintf(stderr, "%s: the US dump's rejects list: %s\n", kLabel, uls.rejects.c_str());
      generations.discard();
      return step_failed("import-uls", dir);
    }
    std::fputs(uls_summary(imported).c_str(), stdout);
    // The dump's own creation dates, read from their counts files when dailies were laid over.
    std::size_t first_input = report.inputs.size() - 1 - options.uls_dailies.size();
    report.inputs[first_input].created = imported.weekly_created;
    for (const DailyOutcome& daily : imported.dailies) {
      for (std::size_t n = first_input + 1; n < report.inputs.size(); ++n) {
        if (report.inputs[n].path == daily.path) {
          report.inputs[n].created = daily.created + (daily.applied ? "" : ", not applied");
        }
      }
    }
    report.rejects.push_back({"US dump", uls.rejects, listed_rows(imported.files)});
    parts.push_back({uls.output, "US dump", true});
  }
  if (!options.ised.empty()) {
    IsedImportOptions ised;
    ised.input = options.ised;
    ised.output = work + "/ised.txt";
    ised.rejects = rejects_path(dir, "ised");
    ised.progress = options.progress;
    if (options.ised_max_malformed_percent >= 0)
      ised.max_malformed_percent = options.ised_max_malformed_percent;
    report.inputs.push_back(report_input("Canadian list", options.ised));
    IsedImportReport imported;
    if (!run_ised_import(ised, imported, stderr)) {
      std::fprintf(stderr, "%s: the Canadian list's rejects list: %s\n", kLabel,
                   ised.rejects.c_str());
      generations.discard();
      return step_failed("import-ised", dir);
    }
    std::fputs(ised_summary(imported).c_str(), stdout);
    report.rejects.push_back({"Canadian list", ised.rejects, listed_rows({imported.counts})});
    parts.push_back({ised.output, "Canadian list", true});
  }
  for (const std::string& records : options.records) {
    report.inputs.push_back(report_input("records file", records));
    parts.push_back({records, "records " + records});
  }
  // Each step's peak is its own: what the one before freed goes back to the system first.
  platform::return_free_memory();
  update::RecordPrints prints;
  prints.set_block_size(options.block_size);
  {
    platform::StagedFile joined;
    bool ok = joined.open(work, "records.txt", error);
    for (const Part& part : parts) {
      ok = ok &&
           append_records(part.path, update::report_safe_text(part.label), joined, prints, error);
      // The disk an imported copy takes is given back as soon as it is joined.
      if (ok && part.work_file) remove_work_file(part.path);
    }
    ok = ok && joined.commit(error);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
      generations.discard();
      return step_failed("join", dir);
    }
  }
  prints.finish();
  for (std::size_t n = 0; n < prints.sources().size(); ++n) {
    report.records_by_source.emplace_back(prints.sources()[n], prints.records_of(n));
    report.records += prints.records_of(n);
    report.cross_references += prints.cross_references_of(n);
  }
  bool have_live = platform::path_kind(dir) == platform::PathKind::kDirectory;
  bool compared = false;
  bool same_as_live = false;
  {
    // The live generation's prints are let go before the build.
    update::RecordPrints live;
    compared = have_live && live_prints(dir, live);
    if (compared) {
      update::RecordChanges changes = compare_prints(live, prints);
      report.changes = update::changes_text(changes);
      // The same records, and the live files still the ones that update built from them.
      same_as_live = changes.same_records && live.databases() == database_sizes(dir);
    }
  }
  if (same_as_live) {
    // The report without its "built:" line: nothing was built.
    std::string lines = update::report_text(report);
    std::fputs(lines.substr(lines.find('\n') + 1).c_str(), stdout);
    generations.discard();
    std::printf("%s: the records are the same as the live generation's; nothing switched\n",
                dir.c_str());
    return 0;
  }
  if (!compared) {
    report.changes = have_live ? "changes: not known (the live generation has no update report)"
                               : "changes: the first generation of the directory";
  }
  const std::string prints_aside = work + "/prints";
  if (!set_prints_aside(prints, prints_aside, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    generations.discard();
    return step_failed("join", dir);
  }
  platform::return_free_memory();
  build::BuildOptions build_options;
  build_options.records_path = work + "/records.txt";
  build_options.dir = dir;
  build_options.block_size = options.block_size;
  build_options.allow_empty = options.allow_empty;
  build_options.progress = options.progress;
  if (build::build_staging(build_options, kLabel) != 0) {
    generations.discard();
    return step_failed("build", dir);
  }
  // The joined records are in the new generation now; their disk is given back before the
  // check.
  remove_work_file(build_options.records_path);
  platform::return_free_memory();
  std::string report_lines = update::report_text(report);
  if (!keep_report(staging, prints_aside, report_lines, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    generations.discard();
    return step_failed("build", dir);
  }
  remove_work_file(prints_aside);
  platform::return_free_memory();
  check::CheckOptions check_options;
  check_options.progress = options.progress;
  check_options.dir = staging;
  if (check::check_directory(check_options) != 0) {
    generations.discard();
    return step_failed("check", dir);
  }
  std::fflush(stdout);
  if (!generations.switch_to_staging()) return step_failed("switch", dir);
  std::fputs(report_lines.c_str(), stdout);
  std::printf("%s: the new generation is live; the one it replaced is %s%s\n", dir.c_str(),
              dir.c_str(), platform::kPreviousSuffix);
  return 0;
}

// Reads the --max-malformed values into the shares of each source; a usage error names a
// bad one.
bool read_max_malformed(UpdateOptions& options, std::string& error) {
  for (const std::string& value : options.max_malformed) {
    std::size_t equals = value.find('=');
    std::string source = equals == std::string::npos ? "" : value.substr(0, equals);
    std::string number = equals == std::string::npos ? value : value.substr(equals + 1);
    double percent = 0;
    if (!source.empty() && source != "uls" && source != "ised") {
      error = "--max-malformed: the source before '=' is uls or ised, not '" + source + "'";
      return false;
    }
    if (!cli::parse_fraction(number, 0, 100, percent)) {
      error = "--max-malformed: needs a number from 0 to 100, not '" + number + "'";
      return false;
    }
    if (source.empty() || source == "uls") options.uls_max_malformed_percent = percent;
    if (source.empty() || source == "ised") options.ised_max_malformed_percent = percent;
  }
  return true;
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
  if (!options.uls_downloads.empty()) {
    if (!options.uls.empty()) {
      return command_line.usage_error("--uls and --uls-downloads: give one of them");
    }
    if (!add_downloads(options)) return 1;
  }
  if (options.uls.empty() && !options.uls_dailies.empty()) {
    return command_line.usage_error("--uls-daily needs the weekly dump it is laid over (--uls)");
  }
  if (options.uls.empty() && options.ised.empty() && options.records.empty()) {
    return command_line.usage_error(
        "nothing to update from: give --uls, --uls-downloads, --ised or --records");
  }
  if (std::string error; !read_max_malformed(options, error)) {
    return command_line.usage_error(error);
  }
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();
  return run_update(options);
}

}  // namespace keldrun::tools
