// Window set-up, bisection and first-match scan, shared by the four databases, and the whole
// search that binds each database's descriptor, index search and comparators.
#include "engine/search_window.h"

#include <cstring>

#include "engine/database.h"
#include "session/bounded_text.h"

namespace keldrun {

namespace {

int32_t midpoint(int32_t low, int32_t high) {
  return static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
}

// Reads the probe line of a window: the first line that begins after `at`.
int32_t read_line_after(platform::File& file, int32_t at) {
  char line[LINE_READ_SIZE + 1];
  platform::file_seek(file, at);
  return read_line_at(line, LINE_READ_SIZE, file);
}

// Common tail of the two steps: the window has one end moved; read the next probe.
bool after_window_step(SearchWindow& window, platform::File& file, int32_t previous_span) {
  window.span = window.high - window.low;
  // Only a line of 256 bytes or more can keep the window from shrinking; bisecting on would
  // never end.
  if (window.span >= previous_span) return false;
  if (window.span >= BISECT_MIN_SPAN) {
    window.probe = read_line_after(file, midpoint(window.low, window.high));
    if (window.probe == 0 || window.probe == -1) return false;
  } else {
    platform::file_seek(file, window.low);
  }
  return true;
}

// The comparator that steers the bisection: for the ZIP database a field that begins with
// the key counts as equal.
int bisection_order(const SearchKey& key, const char* line) {
  switch (key.database) {
    case Database::kCallsign:
      return compare_callsign(key.text, line);
    case Database::kName:
      return compare_last_name(*key.names, line);
    case Database::kZip:
      return compare_zip_prefix(key.text, line);
    case Database::kCity:
      break;
  }
  return city_compare(key.text, line);
}

// The comparator of the scan: for the ZIP database only the whole key matches.
int scan_order(const SearchKey& key, const char* line) {
  if (key.database == Database::kZip) return compare_zip_exact(key.text, line);
  return bisection_order(key, line);
}

}  // namespace

bool setup_window(platform::File& file, int32_t block_offset, uint16_t block_size,
                  SearchWindow& window) {
  // The window starts at the first line that begins after the block offset's line. No such
  // line (the offset at or past the end of the file) means a damaged database.
  window.low = read_line_after(file, block_offset);
  if (window.low == 0 || window.low == -1) return false;
  int32_t length = platform::file_length(file);
  int64_t high = static_cast<int64_t>(window.low) + block_size;
  window.high = high > length ? length : static_cast<int32_t>(high);
  window.span = window.high - window.low;
  bool bisecting = window.span >= BISECT_MIN_SPAN;
  window.probe = bisecting ? midpoint(window.low, window.high) : window.high;
  window.probe = read_line_after(file, window.probe);
  // With a window too small to bisect the probe is never read, and the end of the file
  // there is no fault. A window to bisect always has a line end after its midpoint.
  return !(window.probe == 0 || (bisecting && window.probe == -1));
}

bool window_go_lower(SearchWindow& window, platform::File& file) {
  int32_t previous_span = window.span;
  window.high = window.probe;
  return after_window_step(window, file, previous_span);
}

bool window_go_higher(SearchWindow& window, platform::File& file) {
  int32_t previous_span = window.span;
  window.low = window.probe;
  return after_window_step(window, file, previous_span);
}

bool bisect_window(const SearchKey& key, SearchWindow& window) {
  platform::File& file = database_file(key.database);
  char line[LINE_READ_SIZE + 1];
  while (window.span >= BISECT_MIN_SPAN) {
    // The probe lies at least 256 bytes below the window's high end, so with lines shorter
    // than that a whole line begins there. No line (a NUL byte, the end of the file inside
    // an over-long line) means a damaged database.
    int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next == 0 || next == -1) return false;
    // Equal moves down, so that the scan arrives at the first of several equal lines.
    bool moved = bisection_order(key, line) <= 0 ? window_go_lower(window, file)
                                                 : window_go_higher(window, file);
    if (!moved) return false;
  }
  return true;
}

SearchOutcome scan_first_match(const SearchKey& key, const SearchWindow& window) {
  platform::File& file = database_file(key.database);
  SearchOutcome outcome;
  outcome.database = key.database;
  int32_t prev = window.low;
  int32_t before = window.low;  // start of the last line that compared below the key
  platform::file_seek(file, window.low);
  for (;;) {
    int32_t next = read_line_at(outcome.line, LINE_READ_SIZE, file);
    if (next == 0 || (next == -1 && outcome.line[0] != '\0')) {
      outcome.status = SearchStatus::kDamaged;
      return outcome;
    }
    if (next == -1) {
      outcome.status = SearchStatus::kEndOfFile;
      outcome.offset = prev;
      return outcome;
    }
    int order = scan_order(key, outcome.line);
    if (order < 0) {
      outcome.status = SearchStatus::kAbsent;
      outcome.offset = before;
      return outcome;
    }
    if (order == 0) {
      outcome.status = SearchStatus::kFound;
      outcome.offset = prev;
      return outcome;
    }
    before = prev;
    prev = next;
  }
}

SearchOutcome index_failure_outcome(Database database, const IndexSearchResult& index) {
  SearchOutcome outcome;
  outcome.database = database;
  outcome.status = index.status == IndexSearchResult::kCannotOpen ? SearchStatus::kCannotOpen
                                                                  : SearchStatus::kCannotRead;
  copy_cut(outcome.path, sizeof outcome.path, index.path);
  return outcome;
}

IndexSearchResult search_index_for(const SearchKey& key) {
  switch (key.database) {
    case Database::kCallsign:
      return search_callsign_index(key.text);
    case Database::kName:
      return search_name_index(*key.names);
    case Database::kZip:
      return search_zip_index(key.text);
    case Database::kCity:
      break;
  }
  return search_city_index(key.text);
}

SearchOutcome search_database(const SearchKey& key) {
  SearchOutcome outcome;
  outcome.database = key.database;
  if (!try_open_database(key.database, outcome.path)) {
    outcome.status = SearchStatus::kCannotOpen;
    return outcome;
  }
  platform::File& file = database_file(key.database);
  IndexSearchResult index = search_index_for(key);
  SearchWindow window;
  if (index.status != IndexSearchResult::kBlockChosen) {
    outcome = index_failure_outcome(key.database, index);
  } else if (!setup_window(file, index.block_offset, index.header.block_size, window) ||
             !bisect_window(key, window)) {
    outcome.status = SearchStatus::kDamaged;
  } else {
    outcome = scan_first_match(key, window);
  }
  platform::file_close(file);
  return outcome;
}

}  // namespace keldrun
