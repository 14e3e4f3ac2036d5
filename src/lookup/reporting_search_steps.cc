// The door's earlier step functions of engine/search_window.h, one set per database, made of
// the engine's outcome steps and the look-ups' reports: each prints what the door prints and
// ends the run on a failure, as the callers that still use them expect.
#include "engine/search_window.h"
#include "lookup/search_reports.h"
#include "session/bounded_text.h"

namespace keldrun {
namespace {

// Splits an indexed search into three calls for each database: setup places the window from the
// index, bisect works on that window, and scan looks in it for the first match. The caller's
// SearchWindow carries the result from one call to the next, while the key is built anew each
// time, so all three need the same key and this order. The scan comes last because it closes the
// database. A failure in any step ends the run instead of reaching the caller.
[[noreturn]] void report_damage(Database database) {
  SearchOutcome damaged;
  damaged.database = database;
  damaged.status = SearchStatus::kDamaged;
  report_search_failure(damaged);
}

void setup_reporting(const SearchKey& key, SearchWindow& window) {
  const IndexSearchResult index = search_index_for(key);
  if (index.status != IndexSearchResult::kBlockChosen) {
    // This call does not return, so the block offset and block size below are used only when the
    // index search chose a block.
    report_search_failure(index_failure_outcome(key.database, index));
  }
  if (!setup_window(database_file(key.database), index.block_offset, index.header.block_size,
                    window)) {
    report_damage(key.database);
  }
}

int bisect_reporting(const SearchKey& key, SearchWindow& window) {
  if (!bisect_window(key, window)) report_damage(key.database);
  // The result is 1 whenever the call returns, since a failed bisection has ended the run by then.
  return 1;
}

// The scan with the not-found message; closes the database on every outcome that returns.
SearchOutcome scan_reporting(const SearchKey& key, const SearchWindow& window) {
  const SearchOutcome outcome = scan_first_match(key, window);
  // Failures must go first: they are not kFound either, and would otherwise print the not-found
  // message.
  if (is_search_failure(outcome)) report_search_failure(outcome);
  if (outcome.status != SearchStatus::kFound) print_not_found_message(key.database);
  platform::file_close(database_file(key.database));
  return outcome;
}

}  // namespace

void setup_callsign_window(const char* key, SearchWindow& window) {
  setup_reporting(callsign_search_key(key), window);
}

int bisect_callsign_window(const char* key, SearchWindow& window) {
  return bisect_reporting(callsign_search_key(key), window);
}

int32_t scan_callsign_first_match(const char* key, SearchWindow& window,
                                  CallsignMatchAction match_action) {
  SearchOutcome outcome = scan_reporting(callsign_search_key(key), window);
  if (outcome.status != SearchStatus::kFound) return 0;
  // The action runs after the scan has closed the database, so it works from the line kept in the
  // outcome; a null action is skipped.
  if (match_action != nullptr) match_action(outcome.line);
  return outcome.offset;
}

void setup_name_window(SessionState& state, SearchWindow& window) {
  setup_reporting(name_search_key(state), window);
}

int bisect_name_window(SessionState& state, SearchWindow& window) {
  return bisect_reporting(name_search_key(state), window);
}

int32_t scan_name_first_match(SessionState& state, SearchWindow& window) {
  const SearchOutcome outcome = scan_reporting(name_search_key(state), window);
  // Stored for an absent name too, so that the list of last names can begin where the search
  // stopped, although the caller then gets 0.
  state.list_pos = outcome.offset;
  return outcome.status == SearchStatus::kFound ? outcome.offset : 0;
}

void setup_zip_window(const char* zip_key, SearchWindow& window) {
  setup_reporting(zip_search_key(zip_key), window);
}

int bisect_zip_window(const char* zip_key, SearchWindow& window) {
  return bisect_reporting(zip_search_key(zip_key), window);
}

int32_t scan_zip_first_match(const char* zip_key, SearchWindow& window) {
  const SearchOutcome outcome = scan_reporting(zip_search_key(zip_key), window);
  // Unlike the name scan, this one stores no list position; the returned offset is all the caller
  // gets.
  return outcome.status == SearchStatus::kFound ? outcome.offset : 0;
}

void setup_city_window(const char* city_key, SearchWindow& window) {
  setup_reporting(city_search_key(city_key), window);
}

int bisect_city_window(const char* city_key, SearchWindow& window) {
  return bisect_reporting(city_search_key(city_key), window);
}

int32_t scan_city_first_match(const char* city_key, SearchWindow& window) {
  const SearchOutcome outcome = scan_reporting(city_search_key(city_key), window);
  return outcome.status == SearchStatus::kFound ? outcome.offset : 0;
}

}  // namespace keldrun
