// SPDX-License-Identifier: MIT
// One database of a build: its records sorted in the database's order and written, with the
// first line that is not a record and CR LF line ends, together with its sparse index.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "build/records_input.h"
#include "platform/staged_file.h"
#include "records/database_keys.h"

namespace keldrun::tools::build {

// The first line of a database file (without its line end); searches never examine it.
std::string database_first_line(format::Database database, uint64_t lines);

// Number of record lines and byte length of the database that the input gives.
uint64_t database_line_count(format::Database database, const RecordsInput& input);
uint64_t database_length(format::Database database, const RecordsInput& input);

struct DatabaseOutcome {
  uint64_t lines = 0;
  uint64_t bytes = 0;
  uint64_t index_entries = 0;
  uint64_t repeated_keys = 0;  // call-sign database: lines whose call sign the line before has
  std::string error;
};

// The numbers of the input records that the database holds (into input.records), in the
// database's order, sorted by `threads` threads (the caller's among them). While it sorts it
// holds 16 bytes for each of them, besides the 4 of the result.
std::vector<uint32_t> sorted_records(format::Database database, const RecordsInput& input,
                                     unsigned threads);

// Writes the database with the records `order` gives (sorted_records) and its index into the
// two staged files (opened by the caller, who also finishes them, and not yet written to), by
// `threads` threads (the caller's among them) that each lay out and write a stretch of the
// lines; `written` counts the bytes written so far, for the progress bar. False on a write
// error (outcome.error says which).
bool write_sorted_database(format::Database database, const RecordsInput& input,
                           const std::vector<uint32_t>& order, uint32_t block_size,
                           platform::StagedFile& database_file, platform::StagedFile& index_file,
                           DatabaseOutcome& outcome, std::atomic<uint64_t>& written,
                           unsigned threads);

// Both steps at once.
bool write_database(format::Database database, const RecordsInput& input, uint32_t block_size,
                    platform::StagedFile& database_file, platform::StagedFile& index_file,
                    DatabaseOutcome& outcome, std::atomic<uint64_t>& written);

}  // namespace keldrun::tools::build
