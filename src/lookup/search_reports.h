// SPDX-License-Identifier: MIT
// How the look-ups turn a search outcome into what the door prints: the not-found message of
// each database and the fatal report of a search that could not be made.
#pragma once

#include "engine/search_outcome.h"

namespace keldrun {

struct DoorRun;

// The not-found message of the database's look-up: message 30 (call sign), 32 (last name)
// or 35 (ZIP, city). A key that sorts after the last line is as absent as any other.
void print_not_found_message(DoorRun& run, format::Database database);

// Whether the outcome is one of the failures that end the run (damaged, cannot open, cannot
// read).
bool is_search_failure(const SearchOutcome& outcome);

// Prints the report of a failed search and ends the run with status 0, without writing the
// state file: a file that cannot be opened gives its path, message 29 and message 27; an
// index that cannot be read gives message 36, its path ("%s \n", except for the name index)
// and message 27; a damaged database gives message 36 and message 27.
[[noreturn]] void report_search_failure(DoorRun& run, const SearchOutcome& outcome);

}  // namespace keldrun
