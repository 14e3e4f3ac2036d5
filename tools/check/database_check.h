// SPDX-License-Identifier: MIT
// The whole check of one database and its index, run in the background from construction
// on: reading, the file rules, record lines, sort order and (call-sign database)
// cross-references beside the index check and the door's searches. keldrun-admin check runs
// the four at once and reports them in order, so that its output is what checking them one
// after the other prints.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "check/database_text.h"
#include "check/door_search_check.h"
#include "check/problem_list.h"
#include "format/database_table.h"

namespace keldrun::tools::check {

class DatabaseCheck {
 public:
  DatabaseCheck(const std::string& dir, format::Database database);
  ~DatabaseCheck();
  DatabaseCheck(const DatabaseCheck&) = delete;
  DatabaseCheck& operator=(const DatabaseCheck&) = delete;

  // How far the check has come, from 0 to `steps`, for a progress bar.
  uint64_t progress(uint64_t steps) const;
  // Waits for the check to end.
  void wait();

  // After wait(): the problems of the database and of its index, problems counted by the
  // check that found them, whether the door's searches were skipped, and the result.
  const ProblemList& database_problems() const { return database_problems_; }
  const ProblemList& index_problems() const { return index_problems_; }
  const std::map<std::string, std::size_t>& problems_by_kind() const { return by_kind_; }
  bool searches_skipped() const { return searches_skipped_; }
  bool ok() const { return ok_; }
  std::size_t lines_checked() const { return lines_checked_; }

 private:
  void run();
  void count(const char* kind, std::size_t problems);

  format::Database database_;
  std::string index_path_;
  DatabaseText text_;
  ProblemList database_problems_;
  ProblemList index_problems_;
  std::map<std::string, std::size_t> by_kind_;
  bool searches_skipped_ = false;
  bool ok_ = false;
  std::size_t lines_checked_ = 0;
  // 0 reading, 1 checking the file, 2 searching, 3 done.
  std::atomic<int> stage_{0};
  std::unique_ptr<DoorSearches> searches_;
  std::atomic<DoorSearches*> searches_started_{nullptr};
  std::thread runner_;
};

}  // namespace keldrun::tools::check
