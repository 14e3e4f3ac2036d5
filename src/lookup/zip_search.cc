// SPDX-License-Identifier: MIT
// ZIP and postal-code search and its pages of ZIP list lines.
#include "lookup/zip_search.h"

#include <cstring>

#include "display/record_display.h"
#include "engine/database.h"
#include "engine/search_window.h"
#include "format/record_layout.h"
#include "lookup/record_list_page.h"
#include "lookup/search_reports.h"
#include "session/bounded_text.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

// A ZIP listing goes on while field 8 agrees with zip_key in its first five characters, also
// for a six-character postal key.
bool has_listed_zip(const SessionState& state, const char* line) {
  char zip[format::kZipCompared + 1];
  zip[0] = '\0';
  get_field(zip, line, format::kFieldZip, static_cast<int>(format::kZipCompared));
  return std::strncmp(zip, state.zip_key, ZIP_LIST_COMPARE) == 0;
}

}  // namespace

bool zip_code_key(const char* line, char zip_key[7]) {
  if (std::strlen(line) != 5) return false;
  const int32_t value = read_decimal_32(line);
  if (value < 0 || value > 100000) return false;
  std::memcpy(zip_key, line, 5);
  zip_key[5] = '\0';
  return true;
}

bool postal_code_key(const char* line, char zip_key[7]) {
  if (std::strlen(line) != 7 || line[3] != ' ') return false;
  std::memcpy(zip_key, line, 3);
  std::memcpy(zip_key + 3, line + 4, 3);
  zip_key[6] = '\0';
  return true;
}

int16_t zip_search(DoorRun& run, SessionState& state) {
  const SearchOutcome outcome = search_database(run, zip_search_key(state.zip_key));
  if (is_search_failure(outcome)) report_search_failure(run, outcome);
  if (outcome.status != SearchStatus::kFound) {
    print_not_found_message(run, format::Database::kZip);
    return 0;
  }
  state.list_pos = outcome.offset;
  return zip_list_page(run, state) != 0 ? 1 : 0;
}

int16_t zip_list_page(DoorRun& run, SessionState& state) {
  return print_record_list_page(run, state, format::Database::kZip, has_listed_zip,
                                print_zip_list_line);
}

}  // namespace keldrun
