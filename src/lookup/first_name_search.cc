// SPDX-License-Identifier: MIT
// First-name search with its skip-ahead, the pages of first names under one last name, and
// the middle-initial step with its full displays and group list.
#include "lookup/first_name_search.h"

#include <cstdio>
#include <cstring>

#include "display/record_display.h"
#include "display/white_pages.h"
#include "engine/database.h"
#include "format/record_layout.h"
#include "lookup/name_fields.h"
#include "lookup/skip_steps.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

// A line that cannot be read ends the run with the read-failure report; the end of the
// file (-1) is left to the caller.
int32_t read_line_or_fail(DoorRun& run, char* line, platform::File& file) {
  const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
  if (next == 0) report_read_failure(run);
  return next;
}

}  // namespace

bool ListedFirstName::is_repeated(const char* name) {
  if (std::strcmp(name, last_) == 0) return true;
  copy_cut(last_, sizeof last_, name);
  return false;
}

int skip_before_name(platform::File& names, const SessionState& state, int32_t& at, int32_t jump,
                     JumpStart& here_start) {
  char line[LINE_READ_SIZE + 1];
  const int32_t p = read_trial_jump(names, at, jump, here_start, line);
  if (p == 0) return 0;
  char here_last[NAME_FIELD_MAX + 1];
  char landed_last[NAME_FIELD_MAX + 1];
  read_name_field(here_last, here_start.line, format::kFieldLastName);
  // The jump may pass only lines that sort before the wanted name. A line whose last name
  // sorts before the prefix vouches for every line before it. A line with the prefix and an
  // earlier first name vouches only when it has the same whole last name as the line the
  // jump started from: a longer last name that begins with the prefix (SMITHERS for SMITH)
  // lies after the wanted SMITH lines, which the jump would otherwise pass.
  const int c1 = last_name_prefix_compare(state, line);
  bool passes_only_earlier_lines = c1 > 0;
  if (c1 == 0 && name_compare(state, line) > 0) {
    read_name_field(landed_last, line, format::kFieldLastName);
    passes_only_earlier_lines = std::strcmp(landed_last, here_last) == 0;
  }
  if (!passes_only_earlier_lines) return 0;
  at = p;
  here_start.take(line);
  return 1;
}

int first_name_search(DoorRun& run, SessionState& state) {
  open_database(run, format::Database::kName);
  platform::File& file = database_file(run, format::Database::kName);
  const platform::CloseAtScopeEnd closes(file);
  int32_t at = state.match_pos;
  JumpStart here_start;
  for (int32_t jump : SKIP_STEPS) {
    while (skip_before_name(file, state, at, jump, here_start) == 1) {
    }
  }

  char line[LINE_READ_SIZE + 1];
  platform::file_seek(file, at);
  int32_t line_start = at;
  const NameKey key(state);
  for (;;) {
    const int32_t next = read_line_or_fail(run, line, file);
    if (next < 0) break;
    const int order = name_and_initial_compare(key, line).name;
    if (order < 0) break;
    if (order == 0) {
      state.match_pos = line_start;
      return 1;
    }
    line_start = next;
  }
  run.catalogue.print_message(kMessageFirstNameAbsent);
  return 0;
}

int first_name_list_page(DoorRun& run, SessionState& state) {
  open_database(run, format::Database::kName);
  platform::File& file = database_file(run, format::Database::kName);
  const platform::CloseAtScopeEnd closes(file);
  const int16_t page_size = run.context.page_size;
  char line[LINE_READ_SIZE + 1];
  char first[NAME_FIELD_MAX + 1];

  const NameKey key(state);
  ListedFirstName listed;
  platform::file_seek(file, state.list_pos);
  int count = 1;
  while (count < page_size) {
    if (read_line_or_fail(run, line, file) < 0 ||
        last_name_prefix_and_first_name(key, line, first) != 0) {
      return 0;
    }
    if (!listed.is_repeated(first)) {
      std::printf("%s\n", first);
      ++count;
    }
  }

  // The first line of the next page: the next one whose first name differs from the last
  // one printed.
  int32_t line_start = platform::file_tell(file);
  for (;;) {
    const int32_t next = read_line_or_fail(run, line, file);
    if (next < 0 || last_name_prefix_and_first_name(key, line, first) != 0) return 0;
    if (!listed.is_repeated(first)) {
      state.list_pos = line_start;
      return 1;
    }
    line_start = next;
  }
}

void name_group_list(DoorRun& run, platform::File& file, const SessionState& state) {
  platform::file_seek(file, state.match_pos);
  char line[LINE_READ_SIZE + 1];
  char group_last[NAME_FIELD_MAX + 1];
  char group_first[NAME_FIELD_MAX + 1];
  char last[NAME_FIELD_MAX + 1];
  char first[NAME_FIELD_MAX + 1];

  for (int printed = 0; printed < NAME_GROUP_LIMIT; ++printed) {
    if (read_line_or_fail(run, line, file) < 0) return;
    read_short_last_name(last, line);
    read_name_field(first, line, format::kFieldFirstName);
    if (printed == 0) {
      std::strcpy(group_last, last);
      std::strcpy(group_first, first);
    } else if (std::strcmp(last, group_last) != 0 || std::strcmp(first, group_first) != 0) {
      return;
    }
    print_name_list_line(line);
  }
}

void initial_search(DoorRun& run, SessionState& state) {
  // Every record shown in full ends with its white-pages line: one set of open files serves
  // them all.
  KeptWhitePagesFiles white_pages(run);
  open_database(run, format::Database::kName);
  platform::File& file = database_file(run, format::Database::kName);
  const platform::CloseAtScopeEnd closes(file);
  platform::file_seek(file, state.match_pos);
  char line[LINE_READ_SIZE + 1];
  int shown = 0;
  const NameKey key(state);
  // The dates of every display take their century from the year of the first one's.
  int current_year = 0;

  for (;;) {
    if (read_line_or_fail(run, line, file) < 0) {
      if (shown == 0) run.catalogue.print_message(kMessageNoRecordMatches);
      return;
    }
    const NameOrder orders = name_and_initial_compare(key, line);
    const int order = orders.name;
    if (order > 0) continue;
    if (order == 0) {
      const int initial_order = orders.initial;
      if (initial_order == 0) {
        ++shown;
        if (shown == 1) current_year = platform::current_year();
        show_record_in_year(run, line, current_year, &white_pages);
        continue;
      }
      if (initial_order > 0) continue;
    }
    break;  // the wanted records are passed
  }
  if (shown == 0) {
    run.catalogue.print_message(kMessageNoRecordMatches);
    name_group_list(run, file, state);
  }
}

}  // namespace keldrun
