// Window set-up, bisection and first-match scan, shared by the four databases, and the
// four instances that bind each database's descriptor, index search, comparators and
// not-found message.
#include "engine/search_window.h"

#include "engine/database.h"
#include "engine/index_search.h"
#include "session/catalogue.h"
#include "session/failure.h"

namespace keldrun {

namespace {

constexpr int16_t kMessageCallsignAbsent = 30;
constexpr int16_t kMessageLastNameAbsent = 32;
constexpr int16_t kMessageNoRecordMatches = 35;

int32_t midpoint(int32_t low, int32_t high) {
  return static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
}

// Reads the probe line of a window: the first line that begins after `at`.
int32_t read_line_after(platform::File& file, int32_t at) {
  char line[LINE_READ_SIZE + 1];
  platform::file_seek(file, at);
  return read_line_at(line, LINE_READ_SIZE, file);
}

// Turns the block offset chosen by the index into a window of whole lines, at most one
// block long, and reads up to its first probe.
void setup_window(platform::File& file, int32_t block_offset, SearchWindow& window) {
  // The window starts at the first line that begins after the block offset's line. No such
  // line (the offset at or past the end of the file) means a damaged database.
  window.low = read_line_after(file, block_offset);
  if (window.low == 0 || window.low == -1) report_read_failure();
  int32_t length = platform::file_length(file);
  int64_t high = static_cast<int64_t>(window.low) + index_header.block_size;
  window.high = high > length ? length : static_cast<int32_t>(high);
  window.span = window.high - window.low;
  bool bisecting = window.span >= BISECT_MIN_SPAN;
  window.probe = bisecting ? midpoint(window.low, window.high) : window.high;
  window.probe = read_line_after(file, window.probe);
  // With a window too small to bisect the probe is never read, and the end of the file
  // there is no fault. A window to bisect always has a line end after its midpoint.
  if (window.probe == 0 || (bisecting && window.probe == -1)) report_read_failure();
}

// Common tail of the two steps: the window has one end moved; read the next probe.
void after_window_step(SearchWindow& window, platform::File& file, int32_t previous_span) {
  window.span = window.high - window.low;
  // Only a line of 256 bytes or more can keep the window from shrinking; bisecting on would
  // never end.
  if (window.span >= previous_span) report_read_failure();
  if (window.span >= BISECT_MIN_SPAN) {
    window.probe = read_line_after(file, midpoint(window.low, window.high));
    if (window.probe == 0 || window.probe == -1) report_read_failure();
  } else {
    platform::file_seek(file, window.low);
  }
}

template <typename Compare>
int bisect_window(platform::File& file, SearchWindow& window, Compare compare) {
  char line[LINE_READ_SIZE + 1];
  while (window.span >= BISECT_MIN_SPAN) {
    // The probe lies at least 256 bytes below the window's high end, so with lines shorter
    // than that a whole line begins there. No line (a NUL byte, the end of the file inside
    // an over-long line) means a damaged database.
    int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next == 0 || next == -1) report_read_failure();
    // Equal moves down, so that the scan arrives at the first of several equal lines.
    if (compare(line) <= 0) {
      window_go_lower(window, file);
    } else {
      window_go_higher(window, file);
    }
  }
  return 1;
}

struct ScanOutcome {
  enum Kind { kEndOfFile, kAbsent, kMatch } kind = kEndOfFile;
  int32_t offset = 0;  // start of the matching line; at the end of the file, its offset
  int32_t before = 0;  // start of the last line that compared below the key, or low
};

// Reads forward from the window's low end to the first line that compares at or above the
// key, or to the end of the file's text; `line` holds the last line read. A line that cannot
// be read, or bytes at the end that are no whole line, mean a damaged database.
template <typename Compare>
ScanOutcome scan_lines(platform::File& file, const SearchWindow& window, char* line,
                       Compare compare) {
  ScanOutcome outcome;
  int32_t prev = window.low;
  outcome.before = window.low;
  platform::file_seek(file, window.low);
  for (;;) {
    int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next == 0 || (next == -1 && line[0] != '\0')) report_read_failure();
    if (next == -1) {
      outcome.kind = ScanOutcome::kEndOfFile;
      outcome.offset = prev;
      return outcome;
    }
    int order = compare(line);
    if (order < 0) {
      outcome.kind = ScanOutcome::kAbsent;
      return outcome;
    }
    if (order == 0) {
      outcome.kind = ScanOutcome::kMatch;
      outcome.offset = prev;
      return outcome;
    }
    outcome.before = prev;
    prev = next;
  }
}

// The ZIP and city scans: nothing but the not-found message and the close. A key that sorts
// after every line is as absent as one that sorts between two.
template <typename Compare>
int32_t scan_and_close(platform::File& file, const SearchWindow& window, Compare compare) {
  char line[LINE_READ_SIZE + 1];
  ScanOutcome outcome = scan_lines(file, window, line, compare);
  if (outcome.kind != ScanOutcome::kMatch) print_message(kMessageNoRecordMatches);
  platform::file_close(file);
  return outcome.kind == ScanOutcome::kMatch ? outcome.offset : 0;
}

}  // namespace

void window_go_lower(SearchWindow& window, platform::File& file) {
  int32_t previous_span = window.span;
  window.high = window.probe;
  after_window_step(window, file, previous_span);
}

void window_go_higher(SearchWindow& window, platform::File& file) {
  int32_t previous_span = window.span;
  window.low = window.probe;
  after_window_step(window, file, previous_span);
}

// Call-sign database.

void setup_callsign_window(const char* key, SearchWindow& window) {
  setup_window(callsign_fd, search_callsign_index(key), window);
}

int bisect_callsign_window(const char* key, SearchWindow& window) {
  return bisect_window(callsign_fd, window,
                       [key](const char* line) { return compare_callsign(key, line); });
}

int32_t scan_callsign_first_match(const char* key, SearchWindow& window,
                                  CallsignMatchAction match_action) {
  char line[LINE_READ_SIZE + 1];
  ScanOutcome outcome = scan_lines(callsign_fd, window, line,
                                   [key](const char* text) { return compare_callsign(key, text); });
  if (outcome.kind == ScanOutcome::kMatch) {
    if (match_action != nullptr) match_action(line);
    platform::file_close(callsign_fd);  // the action has closed it already; closing is idempotent
    return outcome.offset;
  }
  print_message(kMessageCallsignAbsent);  // also after the last line of the file
  platform::file_close(callsign_fd);
  return 0;
}

// Name database.

void setup_name_window(SessionState& state, SearchWindow& window) {
  setup_window(name_fd, search_name_index(state), window);
}

int bisect_name_window(SessionState& state, SearchWindow& window) {
  return bisect_window(name_fd, window,
                       [&state](const char* line) { return compare_last_name(state, line); });
}

int32_t scan_name_first_match(SessionState& state, SearchWindow& window) {
  char line[LINE_READ_SIZE + 1];
  ScanOutcome outcome = scan_lines(
      name_fd, window, line, [&state](const char* text) { return compare_last_name(state, text); });
  if (outcome.kind == ScanOutcome::kAbsent) {
    state.list_pos = outcome.before;
    print_message(kMessageLastNameAbsent);
  } else if (outcome.kind == ScanOutcome::kEndOfFile) {
    // No name follows one that sorts after every line: the list starts at the end of the
    // file, so its first page is empty.
    state.list_pos = outcome.offset;
    print_message(kMessageLastNameAbsent);
  } else {
    state.list_pos = outcome.offset;
  }
  platform::file_close(name_fd);
  return outcome.kind == ScanOutcome::kMatch ? outcome.offset : 0;
}

// ZIP database.

void setup_zip_window(const char* zip_key, SearchWindow& window) {
  setup_window(zip_fd, search_zip_index(zip_key), window);
}

int bisect_zip_window(const char* zip_key, SearchWindow& window) {
  return bisect_window(zip_fd, window,
                       [zip_key](const char* line) { return compare_zip_prefix(zip_key, line); });
}

int32_t scan_zip_first_match(const char* zip_key, SearchWindow& window) {
  return scan_and_close(zip_fd, window,
                        [zip_key](const char* line) { return compare_zip_exact(zip_key, line); });
}

// City database.

void setup_city_window(const char* city_key, SearchWindow& window) {
  setup_window(city_fd, search_city_index(city_key), window);
}

int bisect_city_window(const char* city_key, SearchWindow& window) {
  return bisect_window(city_fd, window,
                       [city_key](const char* line) { return city_compare(city_key, line); });
}

int32_t scan_city_first_match(const char* city_key, SearchWindow& window) {
  return scan_and_close(city_fd, window,
                        [city_key](const char* line) { return city_compare(city_key, line); });
}

}  // namespace keldrun
