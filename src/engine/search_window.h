// Window bisection and first-match scan over one database: the window set-up from the index
// block, the halving over byte offsets, and the forward scan to the first equal line. One
// scheme for the four databases; each comparator returns < 0 when the key sorts first.
// Every step reports what it came to; nothing here prints or ends the process.
#pragma once

#include <cstdint>

#include "engine/index_search.h"
#include "engine/search_outcome.h"
#include "platform/file.h"
#include "session/session_state.h"

namespace keldrun {

struct SearchWindow {
  int32_t low = 0;
  int32_t high = 0;
  int32_t probe = 0;
  int32_t span = 0;
};

constexpr int32_t BISECT_MIN_SPAN = 512;

int compare_callsign(const char* key, const char* line);
int compare_last_name(const SessionState& state, const char* line);
int compare_zip_prefix(const char* zip_key, const char* line);
int compare_zip_exact(const char* zip_key, const char* line);
int16_t city_compare(const char* city_key, const char* line);

// The key of one search: the database and what it is searched for. `text` is the
// six-character CallsignKey, zip_key or city_key; the name database takes last_name (and,
// for its index, first_name) from `names`.
struct SearchKey {
  Database database;
  const char* text = nullptr;
  const SessionState* names = nullptr;
};

constexpr SearchKey callsign_search_key(const char* callsign_key) {
  return {Database::kCallsign, callsign_key, nullptr};
}
constexpr SearchKey name_search_key(const SessionState& state) {
  return {Database::kName, nullptr, &state};
}
constexpr SearchKey zip_search_key(const char* zip_key) {
  return {Database::kZip, zip_key, nullptr};
}
constexpr SearchKey city_search_key(const char* city_key) {
  return {Database::kCity, city_key, nullptr};
}

// The whole search: opens the database, asks its index for a block, sets the window up,
// bisects and scans, and closes the database on every outcome. Found: the offset and the
// line of the first line equal to the key. Absent, end of file, damaged, or an index or
// database that cannot be opened or read: see SearchStatus.
SearchOutcome search_database(const SearchKey& key);

// The steps one at a time, on the database's open descriptor (search_database runs them in
// this order). The index search for the key's database:
IndexSearchResult search_index_for(const SearchKey& key);
// The search outcome of an index search that chose no block (cannot open, cannot read).
SearchOutcome index_failure_outcome(Database database, const IndexSearchResult& index);

// Turns the chosen block into a window of whole lines, at most block_size bytes long, and
// reads up to its first probe. False: the database is damaged.
bool setup_window(platform::File& file, int32_t block_offset, uint16_t block_size,
                  SearchWindow& window);

// One bisection step: the window's high (lower) or low (higher) end moves to the probe, and
// the next probe is read when the window is still 512 bytes or more. False: the database is
// damaged (the step cannot shrink the window, or the probe line cannot be read).
bool window_go_lower(SearchWindow& window, platform::File& file);
bool window_go_higher(SearchWindow& window, platform::File& file);

// Halves the window until it spans fewer than 512 bytes. False: the database is damaged.
bool bisect_window(const SearchKey& key, SearchWindow& window);

// Reads forward from the window's low end to the first line that compares at or above the
// key: found, absent or end of file; damaged for a line that cannot be read or bytes at
// the end of the file that are no whole line. Leaves the descriptor open.
SearchOutcome scan_first_match(const SearchKey& key, const SearchWindow& window);

// ---------------------------------------------------------------------------------------
// The door's earlier step functions, one set per database, which print the door's messages
// themselves and end the run on a failure (see lookup/search_reports.h for the mapping they
// use). They remain for the callers that still run the steps this way (the checker's door
// searches, the build round-trip test); new code calls search_database.

// The match action of the call-sign scan: called with the matching line.
using CallsignMatchAction = void (*)(char* line);

void setup_callsign_window(const char* key, SearchWindow& window);
int bisect_callsign_window(const char* key, SearchWindow& window);
int32_t scan_callsign_first_match(const char* key, SearchWindow& window,
                                  CallsignMatchAction match_action);

void setup_name_window(SessionState& state, SearchWindow& window);
int bisect_name_window(SessionState& state, SearchWindow& window);
int32_t scan_name_first_match(SessionState& state, SearchWindow& window);

void setup_zip_window(const char* zip_key, SearchWindow& window);
int bisect_zip_window(const char* zip_key, SearchWindow& window);
int32_t scan_zip_first_match(const char* zip_key, SearchWindow& window);

void setup_city_window(const char* city_key, SearchWindow& window);
int bisect_city_window(const char* city_key, SearchWindow& window);
int32_t scan_city_first_match(const char* city_key, SearchWindow& window);

}  // namespace keldrun
