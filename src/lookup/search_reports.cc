// SPDX-License-Identifier: MIT
// The look-ups' reports of search outcomes (see search_reports.h).
#include "lookup/search_reports.h"

#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/messages.h"

namespace keldrun {

void print_not_found_message(DoorRun& run, format::Database database) {
  switch (database) {
    case format::Database::kCallsign:
      run.catalogue.print_message(kMessageCallsignAbsent);
      return;
    case format::Database::kName:
      run.catalogue.print_message(kMessageLastNameAbsent);
      return;
    case format::Database::kZip:
    case format::Database::kCity:
      break;
  }
  run.catalogue.print_message(kMessageNoRecordMatches);
}

bool is_search_failure(const SearchOutcome& outcome) {
  switch (outcome.status) {
    case SearchStatus::kFound:
    case SearchStatus::kAbsent:
    case SearchStatus::kEndOfFile:
      return false;
    case SearchStatus::kDamaged:
    case SearchStatus::kCannotOpen:
    case SearchStatus::kCannotRead:
      break;
  }
  // A status that the switch does not name would also end up here and count as a failure.
  return true;
}

void report_search_failure(DoorRun& run, const SearchOutcome& outcome) {
  if (outcome.status == SearchStatus::kCannotOpen) report_open_failure(run, outcome.path);
  // The name index's read failure has always been reported without its path.
  if (outcome.status == SearchStatus::kCannotRead && outcome.database != format::Database::kName) {
    report_read_failure_with_path(run, outcome.path);
  }
  report_read_failure(run);
}

}  // namespace keldrun
