// The sparse binary indexes ("tarvo1x.dat" to "tarvo4x.dat"): a binary search over one key
// entry per block narrows a search key to the offset of one block of its database.
#pragma once

#include <cstdint>

#include "session/session_state.h"

namespace keldrun {

struct IndexHeader {
  uint16_t entry_size = 0;
  int16_t entry_count = 0;
  uint16_t block_size = 0;
};

// Header of the index searched last (block_size is taken from it by the window set-up).
extern IndexHeader index_header;

struct IndexRange {
  int16_t low = 0;
  int16_t high = 0;
  int16_t probe = 0;
};

// For the in-process fuzz targets only: closes the name-index file and clears index_header,
// as at the start of a process.
void reset_index_search_for_fuzzing();

int32_t index_entry_offset(int16_t n);
bool range_go_lower(IndexRange& range);
bool range_go_higher(IndexRange& range);

// Each returns the byte offset of the block in which to begin, and ends the run with its
// report when the index cannot be opened or read.
int32_t search_callsign_index(const char* callsign_key);  // the six-character CallsignKey
int32_t search_name_index(const SessionState& state);     // last_name and first_name
int32_t search_zip_index(const char* zip_key);
int32_t search_city_index(const char* city_key);

}  // namespace keldrun
