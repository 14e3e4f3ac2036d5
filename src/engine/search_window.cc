// SPDX-License-Identifier: MIT
// Window set-up, bisection and first-match scan, shared by the four databases, and the whole
// searches that bind them to an index search.
#include "engine/search_window.h"

#include <cstring>

#include "engine/database.h"
#include "engine/index_search.h"
#include "session/bounded_text.h"
#include "session/door_run.h"

namespace keldrun {

namespace {

int32_t midpoint(int32_t low, int32_t high) {
  return static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
}

// The start of the first line that begins after `at` (0 or -1 as read_line_at).
int32_t line_after(DatabaseLines& lines, int32_t at) {
  char line[LINE_READ_SIZE + 1];
  return lines.read_line(at, line);
}

// Common tail of the two steps: the window has one end moved; find the next probe.
bool after_window_step(SearchWindow& window, DatabaseLines& lines, int32_t previous_span) {
  window.span = window.high - window.low;
  // Only a line of 256 bytes or more can keep the window from shrinking; bisecting on would
  // never end.
  if (window.span >= previous_span) return false;
  if (window.span >= BISECT_MIN_SPAN) {
    window.probe = line_after(lines, midpoint(window.low, window.high));
    if (window.probe == 0 || window.probe == -1) return false;
  }
  return true;
}

// The comparator that steers the bisection: for the ZIP database a field that begins with
// the key counts as equal.
int bisection_order(const SearchKey& key, const char* line) {
  switch (key.database) {
    case format::Database::kCallsign:
      return compare_callsign(key.text, line);
    case format::Database::kName:
      return compare_last_name(*key.names, line);
    case format::Database::kZip:
      return compare_zip_prefix(key.text, line);
    case format::Database::kCity:
      break;
  }
  return city_compare(key.text, line);
}

// The comparator of the scan: for the ZIP database only the whole key matches.
int scan_order(const SearchKey& key, const char* line) {
  if (key.database == format::Database::kZip) return compare_zip_exact(key.text, line);
  return bisection_order(key, line);
}

SearchOutcome outcome_of(const SearchKey& key, SearchStatus status) {
  SearchOutcome outcome;
  outcome.database = key.database;
  outcome.status = status;
  return outcome;
}

}  // namespace

bool setup_window(DatabaseLines& lines, int32_t block_offset, uint16_t block_size,
                  SearchWindow& window) {
  // The window starts at the first line that begins after the block offset's line. No such
  // line (the offset at or past the end of the file) means a damaged database.
  window.low = line_after(lines, block_offset);
  if (window.low == 0 || window.low == -1) return false;
  const int32_t length = lines.length();
  const int64_t high = static_cast<int64_t>(window.low) + block_size;
  window.high = high > length ? length : static_cast<int32_t>(high);
  window.span = window.high - window.low;
  const bool bisecting = window.span >= BISECT_MIN_SPAN;
  window.probe = line_after(lines, bisecting ? midpoint(window.low, window.high) : window.high);
  // With a window too small to bisect the probe is never compared, and the end of the file
  // there is no fault. A window to bisect always has a line end after its midpoint.
  return !(window.probe == 0 || (bisecting && window.probe == -1));
}

bool window_go_lower(SearchWindow& window, DatabaseLines& lines) {
  const int32_t previous_span = window.span;
  window.high = window.probe;
  return after_window_step(window, lines, previous_span);
}

bool window_go_higher(SearchWindow& window, DatabaseLines& lines) {
  const int32_t previous_span = window.span;
  window.low = window.probe;
  return after_window_step(window, lines, previous_span);
}

bool bisect_window(const SearchKey& key, DatabaseLines& lines, SearchWindow& window) {
  char line[LINE_READ_SIZE + 1];
  while (window.span >= BISECT_MIN_SPAN) {
    // The probe lies at least 256 bytes below the window's high end, so with lines shorter
    // than that a whole line begins there. No line (a NUL byte, the end of the file inside
    // an over-long line) means a damaged database.
    const int32_t next = lines.read_line(window.probe, line);
    if (next == 0 || next == -1) return false;
    // Equal moves down, so that the scan arrives at the first of several equal lines.
    const bool moved = bisection_order(key, line) <= 0 ? window_go_lower(window, lines)
                                                       : window_go_higher(window, lines);
    if (!moved) return false;
  }
  return true;
}

SearchOutcome scan_first_match(const SearchKey& key, DatabaseLines& lines,
                               const SearchWindow& window) {
  SearchOutcome outcome = outcome_of(key, SearchStatus::kDamaged);
  int32_t at = window.low;
  int32_t before = window.low;  // start of the last line that compared below the key
  for (;;) {
    const int32_t next = lines.read_line(at, outcome.line);
    if (next == 0 || (next == -1 && outcome.line[0] != '\0')) return outcome;
    if (next == -1) {
      outcome.status = SearchStatus::kEndOfFile;
      outcome.offset = at;
      return outcome;
    }
    const int order = scan_order(key, outcome.line);
    if (order <= 0) {
      outcome.status = order < 0 ? SearchStatus::kAbsent : SearchStatus::kFound;
      outcome.offset = order < 0 ? before : at;
      return outcome;
    }
    before = at;
    at = next;
  }
}

SearchOutcome search_from_block(const SearchKey& key, DatabaseLines& lines, int32_t block_offset,
                                uint16_t block_size) {
  SearchWindow window;
  if (!setup_window(lines, block_offset, block_size, window) ||
      !bisect_window(key, lines, window)) {
    return outcome_of(key, SearchStatus::kDamaged);
  }
  return scan_first_match(key, lines, window);
}

SearchOutcome index_failure_outcome(format::Database database, const IndexSearchResult& index) {
  SearchOutcome outcome;
  outcome.database = database;
  outcome.status = (index.status == IndexSearchResult::kCannotOpen ? SearchStatus::kCannotOpen
                                                                   : SearchStatus::kCannotRead);
  copy_cut(outcome.path, sizeof outcome.path, index.path);
  return outcome;
}

SearchOutcome search_lines(const SearchKey& key, IndexEntries& index, DatabaseLines& lines) {
  const IndexSearchResult block = probe_index(key, index);
  if (block.status != IndexSearchResult::kBlockChosen)
    return index_failure_outcome(key.database, block);
  return search_from_block(key, lines, block.block_offset, block.header.block_size);
}

SearchOutcome search_database(DoorRun& run, const SearchKey& key) {
  SearchOutcome outcome = outcome_of(key, SearchStatus::kCannotOpen);
  if (!try_open_database(run, key.database, outcome.path)) return outcome;
  // The database is closed when this ends, and only then, whatever the search came to.
  platform::File& file = database_file(run, key.database);
  const platform::CloseAtScopeEnd closes(file);
  const IndexSearchResult block = search_index_file(run, key);
  if (block.status != IndexSearchResult::kBlockChosen) {
    outcome = index_failure_outcome(key.database, block);
  } else {
    FileLines lines(file);
    outcome = search_from_block(key, lines, block.block_offset, block.header.block_size);
  }
  return outcome;
}

}  // namespace keldrun
