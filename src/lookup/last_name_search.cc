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
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

int32_t last_name_search(SessionState& state) {
  const SearchOutcome outcome = search_database(name_search_key(state));
  if (is_search_failure(outcome)) report_search_failure(outcome);
  // The list of last names begins where the search stopped: at the match, at the last name
  // before the typed one, or at the end of the file (an empty first page) when the typed
  // name sorts after every line.
  state.list_pos = outcome.offset;
  if (outcome.status == SearchStatus::kFound) return outcome.offset;
  print_not_found_message(format::Database::kName);
  return 0;
}

int skip_same_last_name(int32_t jump, JumpStart& here_start) {
  platform::File& file = name_fd;
  const int32_t here = platform::file_tell(file);
  char landed_line[LINE_READ_SIZE + 1];
  const int32_t p = read_trial_jump(jump, here_start, landed_line);
  if (p == 0) return 0;
  char ref[NAME_FIELD_MAX + 1];
  char landed[NAME_FIELD_MAX + 1];
  read_name_field(ref, here_start.line, format::kFieldLastName);
  read_name_field(landed, landed_line, format::kFieldLastName);
  const bool same_group = std::strcmp(landed, ref) == 0;
  platform::file_seek(file, same_group ? p : here);
  if (same_group) here_start.take(landed_line);
  return same_group ? 1 : 0;
}

int32_t next_last_name() {
  platform::File& file = name_fd;
  const int32_t start = platform::file_tell(file);
  char line[LINE_READ_SIZE + 1];
  char ref[NAME_FIELD_MAX + 1];
  char short_name[NAME_FIELD_MAX + 1];

  const int32_t first = read_line_at(line, LINE_READ_SIZE, file);
  if (first == 0) report_read_failure();
  if (first < 0) return 0;
  read_short_last_name(ref, line);
  platform::file_seek(file, start);

  JumpStart here_start;
  here_start.take(line);
  for (int32_t jump : SKIP_STEPS) {
    while (skip_same_last_name(jump, here_start) == 1) {
    }
  }

  int32_t line_start = platform::file_tell(file);
  for (;;) {
    const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next < 0) return 0;
    if (next == 0) report_read_failure();
    read_short_last_name(short_name, line);
    if (std::strcmp(short_name, ref) != 0) return line_start;
    line_start = next;
  }
}

int last_name_list_page(SessionState& state) {
  open_database(format::Database::kName);
  platform::File& file = name_fd;
  const platform::CloseAtScopeEnd closes(file);
  const int16_t page_size = session().page_size;
  char line[LINE_READ_SIZE + 1];
  char last[NAME_FIELD_MAX + 1];

  // A list that no search placed (list_pos 0) begins after the first line of the file,
  // which is not a record.
  if (state.list_pos == 0 && page_size > 1) {
    platform::file_seek(file, 0);
    const int32_t second = read_line_at(line, LINE_READ_SIZE, file);
    if (second == 0) report_read_failure();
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
    if (next == 0) report_read_failure();
    read_name_field(last, line, format::kFieldLastName);
    std::printf("%s\n", last);
    platform::file_seek(file, state.list_pos);
    state.list_pos = next_last_name();
    if (state.list_pos == 0) {
      return 0;
    }
  }
  return 1;
}

}  // namespace keldrun
