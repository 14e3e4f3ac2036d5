// SPDX-License-Identifier: MIT
// Reading the host configuration lines and the user record of INF.SYS.
#include "session/host_config.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/user_record_layout.h"
#include "platform/file.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/program_config.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

// Copies the NUL-terminated text at `from` (at most `max` characters) into `out`.
void copy_record_text(char* out, const unsigned char* from, size_t max) {
  size_t len = 0;
  while (len < max && from[len] != '\0') ++len;
  std::memcpy(out, from, len);
  out[len] = '\0';
}

}  // namespace

HostConfigReader::HostConfigReader(platform::File& file) : file_(file) {
  platform::file_seek(file_, 0);
}

bool HostConfigReader::next_line() {
  counted_now_ = 0;
  value_[0] = '\0';
  if (!read_config_line(file_, line_, kHostLineRoom)) return false;
  if (line_.text[0] == '#') return true;
  counted_now_ = ++counted_;
  copy_cut(value_, sizeof value_, line_.text);
  cut_at_comment(value_);
  return true;
}

void load_host_config(DoorRun& run) {
  SessionContext& context = run.context;
  platform::File file;
  if (!run.host_config_path_fits ||
      !run.open_file(file, context.host_config_path, platform::FileMode::kText)) {
    report_open_failure(run, context.host_config_path);
  }
  // The counted lines taken, each into its field of the session.
  const struct {
    int counted;
    char* field;
    size_t room;
  } taken[] = {
      {kHostBoardNameLine, context.host_text_c, sizeof context.host_text_c},
      {kHostDirectoryLine, context.host_dir, sizeof context.host_dir},
      {kHostSysopTextLine, context.host_text_v, sizeof context.host_text_v},
      {kHostContactLine, context.host_text_o, sizeof context.host_text_o},
  };
  // Line 5 as written, which host_dir holds cut to its room: a path built on a directory that
  // does not fit is reported whole.
  char* host_dir_line = run.host_dir_line;
  host_dir_line[0] = '\0';
  HostConfigReader reader(file);
  while (reader.next_line()) {
    for (const auto& line : taken) {
      if (line.counted != reader.counted()) continue;
      copy_cut(line.field, line.room, reader.value());
      if (line.field == context.host_dir) {
        copy_cut(host_dir_line, sizeof run.host_dir_line, reader.value());
      }
    }
  }
}

bool read_user_record(platform::File& file, int64_t number, UserRecordTexts& texts) {
  texts = UserRecordTexts{};
  if (number < 0 || number > format::kLastUserRecord) return false;
  const int64_t offset = number * static_cast<int64_t>(format::kUserRecordSize);
  unsigned char record[format::kUserRecordSize];
  if (!platform::file_seek(file, static_cast<int32_t>(offset)) ||
      platform::file_read(file, record, sizeof record) !=
          static_cast<long>(format::kUserRecordSize)) {
    return false;
  }
  copy_record_text(texts.name, record + format::kUserNameAt, format::kUserNameWidth);
  copy_record_text(texts.call_sign, record + format::kUserCallSignAt, format::kUserCallSignWidth);
  texts.language = static_cast<int8_t>(record[format::kUserLanguageAt]);
  return true;
}

bool load_user_record(DoorRun& run, const char* record_number_text) {
  SessionContext& context = run.context;
  char path[kPathRoom];
  if (!join_to_room(path, sizeof path, context.host_dir, format::kUserFileName)) {
    char shown[kHostLineRoom + sizeof "INF.SYS"];
    std::snprintf(shown, sizeof shown, "%s%s", run.host_dir_line, format::kUserFileName);
    report_open_failure(run, shown);
  }
  platform::File file;
  if (!run.open_file(file, path, platform::FileMode::kBinary)) {
    report_open_failure(run, path);
  }
  UserRecordTexts texts;
  bool found = read_user_record(file, read_decimal_32(record_number_text), texts);
  // A record that does not exist leaves both texts empty and the language as it was.
  copy_cut(context.user_text_i, sizeof context.user_text_i, texts.name);
  copy_cut(context.user_text_u, sizeof context.user_text_u, texts.call_sign);
  if (found) {
    context.language = texts.language;
  } else {
    // A board without a record for the user (a modern board has no INF.SYS of its own) may
    // name the caller in the environment; its printable characters that fit serve as $I.
    const char* name = platform::caller_name_variable();
    size_t used = 0;
    for (const char* p = name; *p != '\0' && used < format::kUserNameWidth; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20 && c != 0x7f) context.user_text_i[used++] = *p;
    }
    context.user_text_i[used] = '\0';
  }
  return found;
}

}  // namespace keldrun
