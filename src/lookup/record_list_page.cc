// SPDX-License-Identifier: MIT
// The list page loop shared by the ZIP and city listings.
#include "lookup/record_list_page.h"

#include "platform/file.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

int16_t print_record_list_page(DoorRun& run, SessionState& state, format::Database database,
                               BelongsToListing belongs, PrintListLine print_line) {
  open_database(run, database);
  platform::File& file = database_file(run, database);
  const platform::CloseAtScopeEnd closes(file);
  int32_t pos = state.list_pos;
  platform::file_seek(file, pos);
  char line[LINE_READ_SIZE + 1];
  for (int shown = 1; shown < run.context.page_size;) {
    const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next == 0) report_read_failure(run);
    if (next < 0 || !belongs(state, line)) {
      state.list_pos = 0;
      return 0;
    }
    print_line(line);
    ++shown;
    pos = next;
  }
  state.list_pos = pos;
  return 1;
}

}  // namespace keldrun
