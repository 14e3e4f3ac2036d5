// SPDX-License-Identifier: MIT
// Last-name search and the pages of distinct last names, with the skip-ahead that crosses
// a large group of one last name in a few reads.
#include "lookup/last_name_search.h"

#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "engine/search_window.h"
#include "format/record_layout.h"
#include "lookup/name_fields.h"
#include "lookup/search_reports.h"
#include "lookup/skip_steps.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

int32_t last_name_search(DoorRun& run, SessionState& state) {
  const SearchOutcome outcome = search_database(run, name_search_key(state));
  if (is_search_failure(outcome)) report_search_failure(run, outcome);
  // The list of last names begins where the search stopped: at the match, at the last name
  // before the typed one, or at the end of the file (an empty first page) when the typed
  // name sorts after every line.
  state.list_pos = outcome.offset;
  if (outcome.status == SearchStatus::kFound) return outcome.offset;
  print_not_found_message(run, format::Database::kName);
  return 0;
}

int skip_same_last_name(platform::File& names, int32_t& at, int32_t jump, JumpStart& here_start) {
  char landed_line[LINE_READ_SIZE + 1];
  const int32_t p = read_trial_jump(names, at, jump, here_start, landed_line);
  if (p == 0) return 0;
  char ref[NAME_FIELD_MAX + 1];
  char landed[NAME_FIELD_MAX + 1];
  read_name_field(ref, here_start.line, format::kFieldLastName);
  read_name_field(landed, landed_line, format::kFieldLastName);
  if (std::strcmp(landed, ref) != 0) return 0;
  at = p;
  here_start.take(landed_line);
  return 1;
}

int32_t next_last_name(DoorRun& run, platform::File& file, int32_t start) {
  char line[LINE_READ_SIZE + 1];
  char ref[NAME_FIELD_MAX + 1];
  char short_name[NAME_FIELD_MAX + 1];

  platform::file_seek(file, start);
  const int32_t first = read_line_at(line, LINE_READ_SIZE, file);
  if (first == 0) report_read_failure(run);
  if (first < 0) return 0;
  read_short_last_name(ref, line);

  JumpStart here_start;
  here_start.take(line);
  int32_t at = start;
  for (int32_t jump : SKIP_STEPS) {
    while (skip_same_last_name(file, at, jump, here_start) == 1) {
    }
  }

  platform::file_seek(file, at);
  int32_t line_start = at;
  for (;;) {
    const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next < 0) return 0;
    if (next == 0) report_read_failure(run);
    read_short_last_name(short_name, line);
    if (std::strcmp(short_name, ref) != 0) return line_start;
    line_start = next;
  }
}

int last_name_list_page(DoorRun& run, SessionState& state) {
  open_database(run, format::Database::kName);
  platform::File& file = database_file(run, format::Database::kName);
  const platform::CloseAtScopeEnd closes(file);
  const int16_t page_size = run.context.page_size;
  char line[LINE_READ_SIZE + 1];
  char last[NAME_FIELD_MAX + 1];

  // A list that no search placed (list_pos 0) begins after the first line of the file,
  // which is not a record.
  if (state.list_pos == 0 && page_size > 1) {
    platform::file_seek(file, 0);
    const int32_t second = read_line_at(line, LINE_READ_SIZE, file);
    if (second == 0) report_read_failure(run);
    if (second < 0) {
      return 0;
    }
    state.list_pos = second;
  }

  for (int count = 1; count < page_size; ++count) {
    platform::file_seek(file, state.list_pos);
    const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next < 0) {
      return 0;
    }
    if (next == 0) report_read_failure(run);
    read_name_field(last, line, format::kFieldLastName);
    std::printf("%s\n", last);
    state.list_pos = next_last_name(run, file, state.list_pos);
    if (state.list_pos == 0) {
      return 0;
    }
  }
  return 1;
}

}  // namespace keldrun
