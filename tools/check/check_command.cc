// keldrun-admin check: verifies a database directory: the file rules and sort order of each
// database, each index's header and entries (and that it belongs to its database), and that
// the door's own search finds every line by its key.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "build/progress.h"
#include "check/database_text.h"
#include "check/door_search_check.h"
#include "check/index_check.h"
#include "check/problem_list.h"
#include "cli/command_line.h"
#include "cli/plural.h"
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

// The values of check's command line.
struct CheckOptions {
  bool progress = false;
  std::string dir;
};

void define_command_line(cli::CommandLine& line, CheckOptions& options) {
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the database directory");
}

// The progress bar counts each database's checks in these steps: the file checks are quick,
// the door's searches take the rest.
constexpr uint64_t kProgressSteps = 1000;

}  // namespace

int check_command(int argc, char** argv) {
  CheckOptions options;
  cli::CommandLine command_line("check", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  std::string dir = options.dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (platform::path_kind(dir) != platform::PathKind::kDirectory) {
    std::printf("%s: not a directory\n", dir.c_str());
    return 1;
  }

  // Problems counted by the check that found them, for the closing total.
  std::map<std::string, std::size_t> by_kind;
  auto counted = [&by_kind](const char* kind, const check::ProblemList& database_problems,
                            const check::ProblemList& index_problems, std::size_t before) {
    std::size_t now = database_problems.size() + index_problems.size();
    if (now > before) by_kind[kind] += now - before;
    return now;
  };
  build::Progress progress(options.progress);
  uint64_t lines_checked = 0;
  bool all_ok = true;
  for (format::Database database : records::kAllDatabases) {
    std::string database_path = dir + "/" + records::database_file_name(database);
    std::string index_path = dir + "/" + records::index_file_name(database);
    check::ProblemList database_problems(database_path);
    check::ProblemList index_problems(index_path);
    check::DatabaseText text;
    progress.step(records::database_file_name(database), kProgressSteps);
    std::size_t found = 0;
    bool ok = check::read_database(database_path, database, text, database_problems);
    found = counted("unreadable", database_problems, index_problems, found);
    bool searches_skipped = false;
    if (ok) {
      progress.update(kProgressSteps / 20);
      bool rules = check::check_file_rules(text, database_problems);
      found = counted("file rules", database_problems, index_problems, found);
      bool lines = check::check_record_lines(text, database_problems);
      found = counted("record lines", database_problems, index_problems, found);
      bool order = check::check_sort_order(text, database_problems);
      found = counted("sort order", database_problems, index_problems, found);
      bool references = true;
      if (database == format::Database::kCallsign) {
        references = check::check_cross_references(text, database_problems);
        found = counted("cross-references", database_problems, index_problems, found);
      }
      bool index = check::check_index(index_path, text, index_problems);
      found = counted("index", database_problems, index_problems, found);
      ok = rules && lines && order && references && index;
      progress.update(kProgressSteps / 10);
      if (ok) {
        check::SearchProgress searches_progress;
        if (options.progress) {
          searches_progress = [&progress](std::size_t done, std::size_t total) {
            progress.update(kProgressSteps / 10 + kProgressSteps * 9 / 10 * done / total);
          };
        }
        ok = check::check_door_searches(index_path, text, database_problems, searches_progress);
        found = counted("door searches", database_problems, index_problems, found);
      } else {
        searches_skipped = true;
      }
      lines_checked += text.line_count() > 0 ? text.line_count() - 1 : 0;
    }
    progress.finish();
    database_problems.print();
    index_problems.print();
    // Said after both lists, so that it follows every problem it refers to.
    if (searches_skipped) {
      std::printf("%s: the door's searches were not tried because of the problems above\n",
                  database_path.c_str());
    }
    if (ok) {
      std::printf("%s: %s, ok\n", database_path.c_str(),
                  cli::count_of(text.line_count() > 0 ? text.line_count() - 1 : 0, "line", "lines")
                      .c_str());
    }
    all_ok = all_ok && ok;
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

}  // namespace keldrun::tools
