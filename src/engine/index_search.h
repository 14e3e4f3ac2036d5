// SPDX-License-Identifier: MIT
// The binary search over a sparse index ("tarvo1x.dat" to "tarvo4x.dat"): one key entry per
// block of the database narrows a search key to the offset of one block. One scheme for the
// four databases, which differ in key and compared length (format/database_table.h). Each
// search owns its index and the header it read, and reports what it came to in its result.
#pragma once

#include <cstdint>

#include "engine/index_entries.h"
#include "engine/search_key.h"
#include "engine/search_outcome.h"

namespace keldrun {

struct DoorRun;

struct IndexRange {
  int16_t low = 0;
  int16_t high = 0;
  int16_t probe = 0;
};

// What one index search came to.
struct IndexSearchResult {
  enum Status : uint8_t {
    kBlockChosen,  // block_offset: where the window set-up begins
    kCannotOpen,   // path: the index file (or the whole path that does not fit its room)
    kCannotRead,   // path: the index, whose header or entries cannot be read
  } status = kCannotOpen;
  int32_t block_offset = 0;
  format::IndexFileHeader header;  // as read; the window set-up takes block_size from it
  char path[kReportedPathRoom] = {};
};

// One range step, the high (lower) or low (higher) end moved to the probe: false when at
// most one entry remains.
bool range_go_lower(IndexRange& range);
bool range_go_higher(IndexRange& range);

// Probes the entries for the key. A key equal to an entry goes below it, so the search ends
// at the last entry strictly below the key and the block chosen holds the first record of
// the key even when its records span blocks. kCannotRead (path left empty) for entries of a
// width the door cannot read or an entry that cannot be read.
IndexSearchResult probe_index(const SearchKey& key, IndexEntries& entries);

// The door's index search: opens the key's index in database_dir, probes it and closes it on
// every outcome.
IndexSearchResult search_index_file(DoorRun& run, const SearchKey& key);

// search_index_file for each database's key.
IndexSearchResult search_callsign_index(DoorRun& run,
                                        const char* callsign_key);  // the six-character key
IndexSearchResult search_name_index(DoorRun& run,
                                    const SessionState& state);  // last_name, first_name
IndexSearchResult search_zip_index(DoorRun& run, const char* zip_key);
IndexSearchResult search_city_index(DoorRun& run, const char* city_key);

}  // namespace keldrun
