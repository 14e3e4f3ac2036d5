// SPDX-License-Identifier: MIT
// One page of list lines from a database: the loop shared by the ZIP and the city listings.
// A page starts at list_pos and prints the lines that still belong to the listing, at most
// page_size - 1 of them.
#pragma once

#include <cstdint>

#include "engine/database.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// Whether a record line still belongs to the listing of `state`.
using BelongsToListing = bool (*)(const SessionState& state, const char* line);
// Prints one list line of a record line.
using PrintListLine = void (*)(const char* line);

// Opens the database, prints the page and closes it. Returns 1 when the page was filled
// (list_pos is then the line after the last one printed) and 0, with list_pos 0, when the
// listing ended at a line that does not belong to it or at the end of the data. A line that
// cannot be read ends the run with the read failure report.
int16_t print_record_list_page(DoorRun& run, SessionState& state, format::Database database,
                               BelongsToListing belongs, PrintListLine print_line);

}  // namespace keldrun
