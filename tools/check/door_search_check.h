// SPDX-License-Identifier: MIT
// The check that the door's own search (index search, window set-up, bisection and scan of
// the engine) finds every line of a database by its key: the call sign, the last name (as
// much as the door's 20-character room holds), the ZIP code, or the state and city. The
// searches run in this process, in a few threads, over the database and index as read into
// memory, through the engine's outcome API: whatever a search comes to is a value this check
// reports, and no search can end the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "check/database_text.h"
#include "check/problem_list.h"

namespace keldrun::tools::check {

// The searches of one database, made in the background from construction on, so that they
// can run beside the database's other checks.
class DoorSearches {
 public:
  // `index_path` is the database's index; `text` must outlive the object.
  DoorSearches(std::string index_path, const DatabaseText& text);
  ~DoorSearches();  // cancels and waits
  DoorSearches(const DoorSearches&) = delete;
  DoorSearches& operator=(const DoorSearches&) = delete;

  // Searches made so far, and of how many (0 until they are planned).
  std::size_t done() const { return done_.load(std::memory_order_relaxed); }
  std::size_t total() const { return total_.load(std::memory_order_relaxed); }
  // True once every search has been made (or the searches were cancelled).
  bool ended() const { return ended_.load(std::memory_order_acquire); }

  // Stops the searches early, when they are not to count: the database failed another check.
  void cancel();
  // Waits for the searches and adds a problem for each that missed its line. True when every
  // search found its line.
  bool finish(ProblemList& problems);

 private:
  void run();

  std::string index_path_;
  const DatabaseText& text_;
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> ended_{false};
  ProblemList found_;
  std::thread runner_;
};

}  // namespace keldrun::tools::check
