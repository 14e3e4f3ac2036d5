// SPDX-License-Identifier: MIT
// Verifying the door's searches over a database (see door_search_check.h).
#include "check/door_search_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/database_lines.h"
#include "engine/index_entries.h"
#include "engine/search_window.h"
#include "format/record_layout.h"
#include "platform/regular_file.h"
#include "records/call_sign.h"
#include "records/record_fields.h"

namespace keldrun::tools::check {

namespace {

// The rooms of the searches' keys and the lengths their comparators compare.
constexpr std::size_t kLastNameRoom = format::kLastNameKeyLength;
constexpr std::size_t kZipRoom = format::kZipKeyLength;
constexpr std::size_t kCityRoom = format::kCityKeyLength;
constexpr std::size_t kLastNameCompared = format::kLastNameCompared;
constexpr std::size_t kStateCompared = format::kStateCompared;
constexpr std::size_t kCityCompared = format::kCityCompared;
// The searches share at most this many threads, each with this many searches at least.
constexpr std::size_t kMostThreads = 8;
// run() divides by this: 50000 searches get at most 2 threads, and up to 39999 a single one.
constexpr std::size_t kFewestSearchesAThread = 20000;

// One search to make: the key of line `line` and the line the search must find.
struct Search {
  // Both are line indexes from 0. The key is not stored; make_searches makes it again from `line`,
  // which keeps the plan small.
  uint32_t line;
  uint32_t expected_line;
};

std::string key_of(format::Database database, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case format::Database::kCallsign:
      return std::string(line.substr(0, records::kCallSignLength));
    case format::Database::kName:
      return std::string(f.field[format::kFieldLastName].substr(0, kLastNameRoom));
    case format::Database::kZip:
      return std::string(f.field[format::kFieldZip].substr(0, kZipRoom));
    case format::Database::kCity:
      return (std::string(f.field[format::kFieldState].substr(0, kStateCompared)) +
              std::string(f.field[format::kFieldCity]))
          .substr(0, kCityRoom);
  }
  return "";
}

// Whether the door's scan takes `line` as a match for `key`.
bool matches(format::Database database, const std::string& key, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case format::Database::kCallsign:
      return line.substr(0, records::kCallSignLength) == key;
    case format::Database::kName:
      // The field is cut to the compared length and then to the key's, so a key matches as a
      // prefix: "AB" takes "ABC" as well, and an empty key takes every line. A key longer than
      // kLastNameCompared would match none.
      return f.field[format::kFieldLastName].substr(0, kLastNameCompared).substr(0, key.size()) ==
             key;
    case format::Database::kZip:
      return f.field[format::kFieldZip].substr(0, kZipRoom) == key;
    case format::Database::kCity:
      return f.field[format::kFieldState].substr(0, kStateCompared) ==
                 std::string_view(key).substr(0, kStateCompared) &&
             f.field[format::kFieldCity].substr(0, kCityCompared) ==
                 std::string_view(key).substr(kStateCompared);
  }
  return false;
}

// The searches: one per distinct key, each expecting the first line that matches it.
std::vector<Search> plan_searches(const DatabaseText& text) {
  std::vector<Search> searches;
  std::string previous_key;
  std::size_t first = 1;
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    std::string key = key_of(text.database, text.line(i));
    if (i > 1 && key == previous_key) continue;
    while (first < i && !matches(text.database, key, text.line(first))) ++first;
    searches.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(first)});
    previous_key = key;
  }
  return searches;
}

// The door's search for `key`, in the form its look-up gives it: the key in the room the
// door keeps it in.
SearchOutcome door_search(format::Database database, const std::string& key, IndexEntries& index,
                          DatabaseLines& lines) {
  // Zero-filled and one byte longer than the city key, so that a key cut to its room still ends in
  // NUL. The call sign and the ZIP code share this buffer, so their rooms must not outgrow the
  // city's.
  char text[kCityRoom + 1] = {};
  SessionState names;
  switch (database) {
    case format::Database::kCallsign:
      std::memcpy(text, key.data(), std::min(key.size(), records::kCallSignLength));
      return search_lines(callsign_search_key(text), index, lines);
    case format::Database::kName:
      std::memcpy(names.last_name, key.data(), std::min(key.size(), kLastNameRoom));
      return search_lines(name_search_key(names), index, lines);
    case format::Database::kZip:
      std::memcpy(text, key.data(), std::min(key.size(), kZipRoom));
      return search_lines(zip_search_key(text), index, lines);
    case format::Database::kCity:
      break;
  }
  std::memcpy(text, key.data(), std::min(key.size(), kCityRoom));
  return search_lines(city_search_key(text), index, lines);
}

// What a search that missed its line came to, as the problem says it.
std::string what_it_came_to(const DatabaseText& text, const SearchOutcome& outcome) {
  switch (outcome.status) {
    case SearchStatus::kFound:
      // Reached only after a miss, so a line was found here, but not the expected one.
      return "it finds offset " + std::to_string(outcome.offset) + " (line " +
             std::to_string(text.line_at(static_cast<uint64_t>(outcome.offset)) + 1) + ")";
    case SearchStatus::kAbsent:
    case SearchStatus::kEndOfFile:
      return "it finds nothing";
    case SearchStatus::kDamaged:
      return "the bisection gave up";
    case SearchStatus::kCannotOpen:
    case SearchStatus::kCannotRead:
      break;
  }
  return "its index cannot be read";
}

// Makes searches[begin, end) and adds a problem for each that misses its line.
void make_searches(const DatabaseText& text, const std::vector<Search>& searches, std::size_t begin,
                   std::size_t end, IndexEntries& index, std::vector<Problem>& missed,
                   std::atomic<std::size_t>& done, const std::atomic<bool>& cancelled) {
  // Each thread has its own TextLines over the shared text, while index is one object that all of
  // them use at once.
  TextLines lines(text.bytes.data(), text.bytes.size());
  for (std::size_t s = begin; s < end; ++s) {
    // A cancel takes effect between searches; the one under way is finished. A search is counted
    // in done before it is made, so done can equal the total while the last ones still run.
    if (cancelled.load(std::memory_order_relaxed)) return;
    done.fetch_add(1, std::memory_order_relaxed);
    const Search& search = searches[s];
    const std::string key = key_of(text.database, text.line(search.line));
    const SearchOutcome outcome = door_search(text.database, key, index, lines);
    const uint32_t expected = text.line_starts[search.expected_line];
    if (outcome.status == SearchStatus::kFound &&
        static_cast<uint32_t>(outcome.offset) == expected) {
      continue;
    }
    missed.push_back({search.line + 1, text.line_starts[search.line],
                      "the door's search for \"" + key + "\" should find offset " +
                          std::to_string(expected) + " (line " +
                          std::to_string(search.expected_line + 1) + "); " +
                          what_it_came_to(text, outcome)});
  }
}

}  // namespace

// runner_ is the last member declared, so the others are built before its thread enters run() and
// uses them. Keep it last when adding members.
DoorSearches::DoorSearches(std::string index_path, const DatabaseText& text)
    : index_path_(std::move(index_path)), text_(text), found_(""), runner_([this] { run(); }) {}

// The thread uses the members, so it must end before they go, and destroying a std::thread that is
// still joinable would end the process. After finish() there is nothing left to join.
DoorSearches::~DoorSearches() {
  cancel();
  if (runner_.joinable()) runner_.join();
}

// This sets a flag and does not wait, so several checking threads may call it. plan_searches does
// not look at the flag; a cancel during planning acts when the workers start.
void DoorSearches::cancel() {
  cancelled_.store(true, std::memory_order_relaxed);
}

void DoorSearches::run() {
  const std::vector<Search> searches = plan_searches(text_);
  std::string index_bytes;
  std::string error;
  // With nothing to search the index is not read, so a missing one adds no problem here. After a
  // failed read total_ stays 0, which DatabaseCheck::progress tests for before it divides.
  if (!searches.empty() && !platform::read_regular_file(index_path_, index_bytes, error)) {
    found_.add("the door's searches cannot read the index: " + error);
    ended_.store(true, std::memory_order_release);
    return;
  }
  total_.store(searches.size(), std::memory_order_relaxed);
  TextIndexEntries index(reinterpret_cast<const unsigned char*>(index_bytes.data()),
                         index_bytes.size());
  // Contiguous shares, one a thread, so that each reads its own stretch of the database.
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), kMostThreads), 1,
      std::max<std::size_t>(1, searches.size() / kFewestSearchesAThread));
  std::vector<std::vector<Problem>> missed(threads);
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    // The shares meet without gap or overlap: 10 searches over 3 threads give [0, 3), [3, 6) and
    // [6, 10).
    const std::size_t begin = searches.size() * t / threads;
    const std::size_t end = searches.size() * (t + 1) / threads;
    workers.emplace_back([&, begin, end, t] {
      make_searches(text_, searches, begin, end, index, missed[t], done_, cancelled_);
    });
  }
  // Each worker adds only to its own entry of missed, so no lock is needed, but the entries may be
  // read only after these joins.
  for (std::thread& worker : workers) worker.join();
  // Shares are taken in thread order and each is in line order, so the problems come out by line
  // whichever worker ended first.
  for (const std::vector<Problem>& share : missed) {
    for (const Problem& problem : share) found_.add(problem.line, problem.offset, problem.message);
  }
  ended_.store(true, std::memory_order_release);
}

// found_ is read only after the join, when run() no longer writes to it. Searches left out by a
// cancel add no problem, so true means something only if cancel() was not called;
// DatabaseCheck::run calls this only in that case.
bool DoorSearches::finish(ProblemList& problems) {
  if (runner_.joinable()) runner_.join();
  problems.append(found_);
  return found_.empty();
}

}  // namespace keldrun::tools::check
