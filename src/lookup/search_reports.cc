// The look-ups' reports of search outcomes (see search_reports.h).
#include "lookup/search_reports.h"

#include "session/catalogue.h"
#include "session/failure.h"
#include "session/messages.h"

namespace keldrun {

// Separates searches that ran to an answer from those that could not be made. Callers ask
// is_search_failure first: a failure goes to report_search_failure, which never returns, and an
// absent key gets its database's message.
void print_not_found_message(format::Database database) {
  switch (database) {
    case format::Database::kCallsign:
      print_message(kMessageCallsignAbsent);
      return;
    case format::Database::kName:
      print_message(kMessageLastNameAbsent);
      return;
    case format::Database::kZip:
    case format::Database::kCity:
      break;
  }
  print_message(kMessageNoRecordMatches);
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

void report_search_failure(const SearchOutcome& outcome) {
  if (outcome.status == SearchStatus::kCannotOpen) report_open_failure(outcome.path);
  // The name index's read failure has always been reported without its path.
  if (outcome.status == SearchStatus::kCannotRead && outcome.database != format::Database::kName) {
    report_read_failure_with_path(outcome.path);
  }
  // Reached by a damaged database and by a name index that cannot be read; the reports above end
  // the run themselves.
  report_read_failure();
}

}  // namespace keldrun
