// SPDX-License-Identifier: MIT
// The call-sign look-up: normalisation of the typed text, the search of the call-sign
// database, and the record shown or the cross-reference followed.
#include "lookup/callsign_lookup.h"

#include "display/record_display.h"
#include "engine/database.h"
#include "engine/search_window.h"
#include "lookup/search_reports.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/messages.h"

namespace keldrun {
namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool normalise_callsign(const char* text, char key[kCallsignKeyRoom]) {
  const char* p = text;
  if (!is_letter(*p)) return false;
  key[0] = upper(*p++);
  if (is_letter(*p)) {
    key[1] = upper(*p++);
    if (!is_digit(*p)) return false;
    key[2] = *p++;
  } else if (is_digit(*p)) {
    key[1] = ' ';
    key[2] = *p++;
  } else {
    return false;
  }
  if (!is_letter(*p)) return false;
  key[3] = upper(*p++);
  key[format::kCallSignLength] = '\0';
  if (*p == '\0') {
    key[4] = ' ';
    key[5] = ' ';
    return true;
  }
  if (!is_letter(*p) && *p != ' ') return false;
  key[4] = upper(*p++);
  if (*p == '\0') {
    key[5] = ' ';
    return true;
  }
  if (!is_letter(*p) && *p != ' ') return false;
  key[5] = upper(*p);
  return true;
}

bool cross_reference_target(const char* line, char target[kCallsignKeyRoom]) {
  for (size_t i = 0; i <= format::kCrossReferenceMarkAt; ++i) {
    if (line[i] == '\0') return false;  // the line ends before the mark's position
  }
  if (line[format::kCrossReferenceMarkAt] != format::kCrossReferenceMark) return false;
  size_t n = 0;
  // The target begins after the "|" that follows the mark; a line that ends there has none.
  if (line[format::kCrossReferenceMarkAt + 1] != '\0') {
    for (const char* p = line + format::kCrossReferenceTargetAt;
         n < format::kCallSignLength && p[0] != '\0'; ++p) {
      target[n++] = *p;
    }
  }
  target[n] = '\0';
  return true;
}

void lookup_callsign(DoorRun& run, const char* text) {
  char key[kCallsignKeyRoom];
  if (!normalise_callsign(text, key)) return;
  for (int followed = 0;; ++followed) {
    const SearchOutcome outcome = search_database(run, callsign_search_key(key));
    if (is_search_failure(outcome)) report_search_failure(run, outcome);
    if (outcome.status != SearchStatus::kFound) {
      print_not_found_message(run, format::Database::kCallsign);  // also after the file's last line
      return;
    }
    char target[kCallsignKeyRoom];
    if (!cross_reference_target(outcome.line, target)) {
      show_record(run, outcome.line);
      return;
    }
    if (followed >= CROSS_REFERENCE_LIMIT) {
      run.catalogue.print_message(kMessageCallsignAbsent);
      return;
    }
    run.catalogue.print_message(kMessageCrossReference);
    cut_at_newline(target);
    if (!normalise_callsign(target, key)) return;
  }
}

}  // namespace keldrun
