// ZIP and postal-code search and its pages of ZIP list lines.
#include "lookup/zip_search.h"

#include <cstring>

#include "display/record_display.h"
#include "engine/database.h"
#include "engine/search_window.h"
#include "session/bounded_text.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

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

int16_t zip_search(SessionState& state) {
  open_database(Database::kZip);
  SearchWindow window;
  setup_zip_window(state.zip_key, window);
  if (bisect_zip_window(state.zip_key, window) == 0) {
    platform::file_close(zip_fd);  // the search gave up; nothing is printed
    return 0;
  }
  const int32_t found = scan_zip_first_match(state.zip_key, window);
  if (found == 0) return 0;
  state.list_pos = found;
  return zip_list_page(state) != 0 ? 1 : 0;
}

int16_t zip_list_page(SessionState& state) {
  open_database(Database::kZip);
  platform::File& file = zip_fd;
  int32_t pos = state.list_pos;
  platform::file_seek(file, pos);
  char line[LINE_READ_SIZE + 1];
  char zip[7];
  for (int shown = 1; shown < session().page_size;) {
    const int32_t next = read_line_at(line, LINE_READ_SIZE, file);
    if (next == 0) report_read_failure();
    bool listed = false;
    if (next > 0) {
      zip[0] = '\0';
      get_field(zip, line, 8, 6);
      listed = std::strncmp(zip, state.zip_key, ZIP_LIST_COMPARE) == 0;
    }
    if (!listed) {
      state.list_pos = 0;
      platform::file_close(file);
      return 0;
    }
    print_zip_list_line(line);
    ++shown;
    pos = next;
  }
  state.list_pos = pos;
  platform::file_close(file);
  return 1;
}

}  // namespace keldrun
