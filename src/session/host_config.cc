// Reading the host configuration lines and the user record of INF.SYS.
#include "session/host_config.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/user_record_layout.h"
#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/failure.h"
#include "session/program_config.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

constexpr int kHostPieceRoom = 255;  // pieces of at most 254 characters

// Host line 5 as written, which host_dir holds cut to its room: a path built on a directory
// that does not fit is reported whole.
char host_dir_line[kHostPieceRoom];

// Copies the NUL-terminated text at `from` (at most `max` characters) into `out`.
void copy_record_text(char* out, const unsigned char* from, size_t max) {
  size_t len = 0;
  while (len < max && from[len] != '\0') ++len;
  std::memcpy(out, from, len);
  out[len] = '\0';
}

}  // namespace

void load_host_config() {
  SessionContext& context = session();
  platform::File file;
  if (!host_config_path_fits() ||
      !platform::file_open_read(file, context.host_config_path, platform::FileMode::kText)) {
    report_open_failure(context.host_config_path);
  }
  // The counted lines taken, each into its field of the session.
  const struct {
    int counted;
    char* field;
    size_t room;
  } taken[] = {
      {4, context.host_text_c, sizeof context.host_text_c},
      {5, context.host_dir, sizeof context.host_dir},
      {11, context.host_text_v, sizeof context.host_text_v},
      {12, context.host_text_o, sizeof context.host_text_o},
  };
  char piece[kHostPieceRoom];
  int counted = 0;
  host_dir_line[0] = '\0';
  while (platform::file_gets(file, piece, sizeof piece) != nullptr) {
    if (piece[0] == '#') continue;
    ++counted;
    for (const auto& line : taken) {
      if (line.counted != counted) continue;
      cut_at_comment(piece);
      copy_cut(line.field, line.room, piece);
      if (line.field == context.host_dir) copy_cut(host_dir_line, sizeof host_dir_line, piece);
    }
  }
  platform::file_close(file);
}

bool load_user_record(const char* record_number_text) {
  SessionContext& context = session();
  char path[kPathRoom];
  if (!join_to_room(path, sizeof path, context.host_dir, format::kUserFileName)) {
    char shown[kHostPieceRoom + sizeof "INF.SYS"];
    std::snprintf(shown, sizeof shown, "%s%s", host_dir_line, format::kUserFileName);
    report_open_failure(shown);
  }
  platform::File file;
  if (!platform::file_open_read(file, path, platform::FileMode::kBinary)) {
    report_open_failure(path);
  }
  int64_t offset = static_cast<int64_t>(read_decimal_32(record_number_text)) *
                   static_cast<int64_t>(format::kUserRecordSize);
  unsigned char record[format::kUserRecordSize];
  bool found = offset >= 0 && offset <= INT32_MAX &&
               platform::file_seek(file, static_cast<int32_t>(offset)) &&
               platform::file_read(file, record, sizeof record) ==
                   static_cast<long>(format::kUserRecordSize);
  if (found) {
    copy_record_text(context.user_text_i, record + format::kUserNameAt, format::kUserNameWidth);
    copy_record_text(context.user_text_u, record + format::kUserCallSignAt,
                     format::kUserCallSignWidth);
    context.language = static_cast<int8_t>(record[format::kUserLanguageAt]);
  } else {
    context.user_text_i[0] = '\0';
    context.user_text_u[0] = '\0';
  }
  platform::file_close(file);
  return found;
}

}  // namespace keldrun
