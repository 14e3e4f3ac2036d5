// SPDX-License-Identifier: MIT
// Window bisection and first-match scan over one database: the window set-up from the index
// block, the halving over byte offsets, and the forward scan to the first equal line. One
// scheme for the four databases; each comparator returns < 0 when the key sorts first.
// Every step reports what it came to; nothing here prints or ends the process.
#pragma once

#include <cstdint>

#include "engine/database_lines.h"
#include "engine/index_entries.h"
#include "engine/index_search.h"
#include "engine/search_key.h"
#include "engine/search_outcome.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

struct SearchWindow {
  int32_t low = 0;
  int32_t high = 0;
  int32_t probe = 0;  // start of the line the next bisection step compares
  int32_t span = 0;
};

constexpr int32_t BISECT_MIN_SPAN = 512;

int compare_callsign(const char* key, const char* line);
int compare_last_name(const SessionState& state, const char* line);
int compare_zip_prefix(const char* zip_key, const char* line);
int compare_zip_exact(const char* zip_key, const char* line);
int16_t city_compare(const char* city_key, const char* line);

// The door's whole search: opens the database in database_dir, searches its index for a
// block, sets the window up, bisects and scans, and closes the database on every outcome.
SearchOutcome search_database(DoorRun& run, const SearchKey& key);

// The same search over lines and an index the caller holds (the checker's, in memory).
SearchOutcome search_lines(const SearchKey& key, IndexEntries& index, DatabaseLines& lines);

// The outcome of an index search that chose no block: cannot open, or cannot read.
SearchOutcome index_failure_outcome(format::Database database, const IndexSearchResult& index);

// The steps after the index search, from the block it chose: set-up, bisection and scan.
SearchOutcome search_from_block(const SearchKey& key, DatabaseLines& lines, int32_t block_offset,
                                uint16_t block_size);

// The steps one at a time. Turns the chosen block into a window of whole lines, at most
// block_size bytes long, and finds its first probe. False: the database is damaged.
bool setup_window(DatabaseLines& lines, int32_t block_offset, uint16_t block_size,
                  SearchWindow& window);

// One bisection step: the window's high (lower) or low (higher) end moves to the probe, and
// the next probe is found when the window is still 512 bytes or more. False: the database
// is damaged (the step cannot shrink the window, or no probe line begins after the midpoint).
bool window_go_lower(SearchWindow& window, DatabaseLines& lines);
bool window_go_higher(SearchWindow& window, DatabaseLines& lines);

// Halves the window until it spans fewer than 512 bytes. False: the database is damaged.
bool bisect_window(const SearchKey& key, DatabaseLines& lines, SearchWindow& window);

// Reads forward from the window's low end to the first line that compares at or above the
// key: found, absent or end of file; damaged for a line that cannot be read or bytes at the
// end of the file that are no whole line.
SearchOutcome scan_first_match(const SearchKey& key, DatabaseLines& lines,
                               const SearchWindow& window);

}  // namespace keldrun
