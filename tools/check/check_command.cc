// SPDX-License-Identifier: MIT
// keldrun-admin check: verifies a database directory: the file rules and sort order of each
// database, each index's header and entries (and that it belongs to its database), and that
// the door's own search finds every line by its key.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "check/database_check.h"
#include "check/directory_check.h"
#include "cli/command_line.h"
#include "cli/plural.h"
#include "cli/progress_bar.h"
#include "commands.h"
#include "platform/directory_generation.h"
#include "records/database_keys.h"

namespace keldrun::tools {

namespace {

constexpr const char* kDescription =
    "Verifies tarvo1.dat to tarvo4.dat and their indexes in DIR: CR LF line ends, no NUL or\n"
    "stray CR, lines shorter than 256 bytes, record lines, the sort order, each index's header\n"
    "and entries, the values of every record (name lengths, field 8, dates) and the\n"
    "cross-references (none to itself, no cycle; one to an absent call sign is a warning),\n"
    "and that the door's search finds every record by its key. Prints each\n"
    "problem with file, line and offset, in file order, and closes with the number of lines\n"
    "checked and of problems by kind. Exit status: 0 no problems, 1 problems found (or DIR is\n"
    "not a directory), 2 bad usage.";

void define_command_line(cli::CommandLine& line, check::CheckOptions& options) {
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the database directory");
}

// The progress bar counts each database's checks in these steps: the file checks are quick,
// the door's searches take the rest.
// Databases checked at the same time: one, with the threads of its own checks, so that the
// check holds one database's text at a time and needs little more memory than the largest
// database (a small board's machine may have 1 GB).
constexpr int kDatabasesAtOnce = 1;

constexpr uint64_t kProgressSteps = 1000;

}  // namespace

int check_command(int argc, char** argv) {
  check::CheckOptions options;
  cli::CommandLine command_line("check", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  return check::check_directory(options);
}

namespace check {

int check_directory(const CheckOptions& options) {
  std::string dir = options.dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (platform::path_kind(dir) != platform::PathKind::kDirectory) {
    std::printf("%s: not a directory\n", dir.c_str());
    return 1;
  }

  // The databases are checked kDatabasesAtOnce at a time, each with threads of its own, and
  // reported in order with its own progress bar; a database's text is let go once it is
  // reported.
  std::vector<std::unique_ptr<check::DatabaseCheck>> checks(records::kDatabaseCount);
  auto start_check = [&](int n) {
    if (n < records::kDatabaseCount) {
      checks[n] = std::make_unique<check::DatabaseCheck>(dir, records::kAllDatabases[n]);
    }
  };
  for (int n = 0; n < kDatabasesAtOnce; ++n) start_check(n);
  // Problems counted by the check that found them, for the closing total.
  std::map<std::string, std::size_t> by_kind;
  cli::ProgressBar progress(options.progress);
  uint64_t lines_checked = 0;
  bool all_ok = true;
  for (format::Database database : records::kAllDatabases) {
    check::DatabaseCheck& database_check = *checks[static_cast<int>(database)];
    const check::ProblemList& database_problems = database_check.database_problems();
    progress.step(records::database_file_name(database), kProgressSteps);
    if (options.progress) {
      for (;;) {
        const uint64_t done = database_check.progress(kProgressSteps);
        progress.update(done);
        if (done == kProgressSteps) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    database_check.wait();
    for (const auto& [kind, count] : database_check.problems_by_kind()) by_kind[kind] += count;
    lines_checked += database_check.lines_checked();
    progress.finish();
    database_problems.print();
    database_check.index_problems().print();
    // Said after both lists, so that it follows every problem it refers to.
    if (database_check.searches_skipped()) {
      std::printf("%s: the door's searches were not tried because of the problems above\n",
                  database_problems.path().c_str());
    }
    if (database_check.ok()) {
      std::printf("%s: %s, ok\n", database_problems.path().c_str(),
                  cli::count_of(database_check.lines_checked(), "line", "lines").c_str());
    }
    all_ok = all_ok && database_check.ok();
    checks[static_cast<int>(database)].reset();
    start_check(static_cast<int>(database) + kDatabasesAtOnce);
  }
  std::size_t problems = 0;
  std::string kinds;
  for (const auto& [kind, count] : by_kind) {
    problems += count;
    kinds += (kinds.empty() ? ": " : ", ") + kind + " " + std::to_string(count);
  }
  std::printf(
      "checked %s in %d databases: %s%s\n", cli::count_of(lines_checked, "line", "lines").c_str(),
      records::kDatabaseCount,
      problems == 0 ? "no problems" : cli::count_of(problems, "problem", "problems").c_str(),
      kinds.c_str());
  return all_ok ? 0 : 1;
}

}  // namespace check

}  // namespace keldrun::tools
