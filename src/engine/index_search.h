// The sparse binary indexes ("tarvo1x.dat" to "tarvo4x.dat"): a binary search over one key
// entry per block narrows a search key to the offset of one block of its database.
#pragma once

#include <cstdint>

#include "engine/search_outcome.h"
#include "session/session_state.h"

namespace keldrun {

struct IndexHeader {
  uint16_t entry_size = 0;
  int16_t entry_count = 0;
  uint16_t block_size = 0;
};

struct IndexRange {
  int16_t low = 0;
  int16_t high = 0;
  int16_t probe = 0;
};

// What one index search came to. The header is the searched index's own; the window set-up
// takes block_size from it.
struct IndexSearchResult {
  enum Status : uint8_t {
    kBlockChosen,  // block_offset: where the window set-up begins
    kCannotOpen,   // path: the index file (or the whole path that does not fit its room)
    kCannotRead,   // path: the index, whose header or entries cannot be read
  } status = kCannotOpen;
  int32_t block_offset = 0;
  IndexHeader header;
  char path[kReportedPathRoom] = {};
};

int32_t index_entry_offset(const IndexHeader& header, int16_t n);
bool range_go_lower(IndexRange& range);
bool range_go_higher(IndexRange& range);

// Each opens its index in database_dir, searches it and closes it on every outcome. A key
// equal to an entry goes below it.
IndexSearchResult search_callsign_index(const char* callsign_key);  // the six-character key
IndexSearchResult search_name_index(const SessionState& state);     // last_name, first_name
IndexSearchResult search_zip_index(const char* zip_key);
IndexSearchResult search_city_index(const char* city_key);

}  // namespace keldrun
