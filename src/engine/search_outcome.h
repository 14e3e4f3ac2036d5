// SPDX-License-Identifier: MIT
// What a search of one database came to, as a value: the engine neither prints nor ends the
// process; the look-ups turn each outcome into the door's messages, and a tool can read it.
#pragma once

#include <cstdint>

#include "engine/database.h"
#include "session/session_context.h"

namespace keldrun {

// Room for a path as a failure report shows it: a path longer than kPathRoom is reported
// whole, never cut.
constexpr int kReportedPathRoom = kPathRoom + 16;

enum class SearchStatus : uint8_t {
  kFound,       // offset: start of the first line equal to the key; line: that line
  kAbsent,      // the key sorts before a line: offset is where a list around it begins, the
                // start of the last line read that sorted below the key (or the window's low)
  kEndOfFile,   // the key sorts after every line read: offset is the end of the text
  kDamaged,     // a database line cannot be read, or the bisection cannot shrink its window
  kCannotOpen,  // path: the database or index file that cannot be opened
  kCannotRead,  // path: the index whose header or entries cannot be read
};

struct SearchOutcome {
  SearchStatus status = SearchStatus::kDamaged;
  format::Database database = format::Database::kCallsign;
  int32_t offset = 0;
  char line[LINE_READ_SIZE + 1] = {};
  char path[kReportedPathRoom] = {};
};

}  // namespace keldrun
