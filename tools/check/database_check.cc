// SPDX-License-Identifier: MIT
// One database's check in the background (see database_check.h).
#include "check/database_check.h"

#include <vector>

#include "check/index_check.h"
#include "records/database_keys.h"

namespace keldrun::tools::check {

// Checks one database and its index on a thread started by the constructor, so run() may be under
// way before construction returns; this relies on runner_ being declared last, after the members
// run() uses. Reading comes first, then the file checks, the index check and the door's searches
// side by side. Another thread may poll progress(), which reads atomics, but must call wait()
// before it reads the results.
DatabaseCheck::DatabaseCheck(const std::string& dir, format::Database database)
    : database_(database),
      index_path_(dir + "/" + records::index_file_name(database)),
      database_problems_(dir + "/" + records::database_file_name(database)),
      index_problems_(index_path_),
      runner_([this] { run(); }) {}

DatabaseCheck::~DatabaseCheck() {
  wait();
}

// The joinable test lets the destructor call this again after an explicit wait().
void DatabaseCheck::wait() {
  if (runner_.joinable()) runner_.join();
}

uint64_t DatabaseCheck::progress(uint64_t steps) const {
  // The file checks are quick; the door's searches take the rest.
  switch (stage_.load()) {
    case 0:
      return 0;
    case 1:
      return steps / 20;
    case 2:
      if (const DoorSearches* searches = searches_started_.load();
          searches != nullptr && searches->total() > 0) {
        // With 1000 steps and half the searches done, this gives 100 + 900 / 2 = 550.
        return steps / 10 + steps * 9 / 10 * searches->done() / searches->total();
      }
      return steps / 10;
    default:
      return steps;
  }
}

void DatabaseCheck::count(const char* kind, std::size_t problems) {
  if (problems > 0) by_kind_[kind] += problems;
}

void DatabaseCheck::run() {
  ok_ = read_database(database_problems_.path(), database_, text_, database_problems_);
  count("unreadable", database_problems_.size());
  if (!ok_) {
    stage_ = 3;
    return;
  }
  // A file with Unix line ends is one fault, whose consequences (every line, the index's
  // offsets, the searches) are not listed one by one.
  if (has_unix_line_ends(text_)) {
    database_problems_.add(
        "every line ends in LF without CR: the file has Unix line ends, as when it is copied "
        "as text, while the door reads CR LF lines and counts two bytes a line end; copy it "
        "again as binary, convert it back with unix2dos, or build the directory again");
    count("file rules", 1);
    ok_ = false;
    searches_skipped_ = true;
    lines_checked_ = text_.line_count() > 0 ? text_.line_count() - 1 : 0;
    stage_ = 3;
    return;
  }
  stage_ = 1;
  // The door's searches start at once, beside the checks of the file; they count only when
  // every other check passes, and stop as soon as one fails.
  searches_ = std::make_unique<DoorSearches>(index_path_, text_);
  searches_started_ = searches_.get();
  struct FileCheck {
    const char* kind;
    bool (*run)(const DatabaseText&, ProblemList&);
    ProblemList problems;
    bool ok = true;
  };
  const std::string& path = database_problems_.path();
  FileCheck file_checks[] = {
      {"file rules", check_file_rules, ProblemList(path)},
      {"record lines", check_record_lines, ProblemList(path)},
      {"sort order", check_sort_order, ProblemList(path)},
      {"cross-references",
       database_ == format::Database::kCallsign ? check_cross_references : nullptr,
       ProblemList(path)},
  };
  std::vector<std::thread> checking;
  for (FileCheck& file_check : file_checks) {
    if (file_check.run == nullptr) continue;
    checking.emplace_back([this, &file_check] {
      file_check.ok = file_check.run(text_, file_check.problems);
      if (!file_check.ok) searches_->cancel();
    });
  }
  const bool index = check_index(index_path_, text_, index_problems_);
  if (!index) searches_->cancel();
  for (std::thread& thread : checking) thread.join();
  ok_ = index;
  for (FileCheck& file_check : file_checks) {
    database_problems_.append(file_check.problems);
    count(file_check.kind, file_check.problems.size());
    ok_ = ok_ && file_check.ok;
  }
  count("index", index_problems_.size());
  stage_ = 2;
  if (ok_) {
    const std::size_t before = database_problems_.size();
    ok_ = searches_->finish(database_problems_);
    count("door searches", database_problems_.size() - before);
  } else {
    searches_skipped_ = true;
  }
  lines_checked_ = text_.line_count() > 0 ? text_.line_count() - 1 : 0;
  stage_ = 3;
}

}  // namespace keldrun::tools::check
