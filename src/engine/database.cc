// SPDX-License-Identifier: MIT
// Opening the four database files of the run, and the line and field primitives.
#include "engine/database.h"

#include <cstring>

#include "engine/database_generation.h"
#include "session/bounded_text.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

platform::File& database_file(DoorRun& run, format::Database database) {
  return run.databases[static_cast<int>(database)];
}

bool try_open_database(DoorRun& run, format::Database database,
                       char (&failed_path)[kPathRoom + 16]) {
  hold_database_generation(run);
  const char* name = format::database_format(database).text_file;
  char path[kPathRoom];
  if (!join_to_room(path, sizeof path, run.context.database_dir, name)) {
    // A path longer than its room is never cut: it is reported whole, as a file that
    // cannot be opened.
    join_to_room(failed_path, sizeof failed_path, run.context.database_dir, name);
    return false;
  }
  if (!run.open_file(database_file(run, database), path, platform::FileMode::kText)) {
    copy_cut(failed_path, sizeof failed_path, path);
    return false;
  }
  return true;
}

void open_database(DoorRun& run, format::Database database) {
  char path[kPathRoom + 16];
  if (!try_open_database(run, database, path)) report_open_failure(run, path);
}

namespace {

// The raw offset of the next line when the text read from `start` begins with a line feed.
// The read began either on the CR of a line end (the next line is two bytes on) or on its
// line feed (one byte on); in text mode only the file's position tells which. Re-reading one
// byte from `start` settles it.
int32_t next_line_after_line_end_at(platform::File& file, int32_t start) {
  char line_feed;
  platform::file_seek(file, start);
  platform::file_read(file, &line_feed, 1);
  return platform::file_tell(file);
}

}  // namespace

int32_t read_line_at(char* buffer, int count, platform::File& file) {
  int32_t start = platform::file_tell(file);
  // Only the bytes up to the first line feed matter, so the read stops there.
  long delivered =
      platform::file_read_line(file, buffer, count > 0 ? static_cast<size_t>(count) : 0);
  if (delivered < 0) return 0;
  // The first line feed, and a NUL byte before it, decide; memchr finds both.
  const char* line_feed = static_cast<const char*>(std::memchr(buffer, '\n', delivered));
  const long scanned = line_feed ? line_feed - buffer : delivered;
  if (const void* nul = std::memchr(buffer, '\0', static_cast<size_t>(scanned))) {
    platform::file_seek(file,
                        static_cast<int32_t>(start + (static_cast<const char*>(nul) - buffer)));
    return 0;
  }
  if (line_feed == nullptr) {
    buffer[delivered] = '\0';
    // Fewer bytes than asked for and no line feed: the text ended. Short of the file's end
    // it ended at a Ctrl-Z with bytes after it, which a database never holds: what follows
    // would be out of the searches' reach while a page that seeks past it reads on.
    if (delivered < count && platform::file_tell(file) + 1 < platform::file_length(file)) {
      return 0;
    }
    return -1;
  }
  const long k = scanned;
  buffer[k + 1] = '\0';
  // Two bytes for the line end (CR and line feed) after the k characters. A probe that
  // starts on the line feed itself must not skip the next line's first byte.
  int32_t next = k == 0 ? next_line_after_line_end_at(file, start)
                        : static_cast<int32_t>(static_cast<int64_t>(start) + k + 2);
  // The read has passed the raw bytes up to the line feed. Any count but k + 2 (a line feed
  // without its CR, or a CR inside the line) would make every later offset drift; and the one
  // CR must stand right before the line feed, or the line would be shown with a field cut
  // short where a line feed alone ends it.
  if (k > 0 && (platform::file_tell(file) != next || file.last_carriage_return() != next - 2)) {
    return 0;
  }
  platform::file_seek(file, next);
  return next;
}

namespace {

bool ends_line(char c) {
  return field_byte(c) == FieldByte::kLineEnd;
}

// The field that begins at `p`, up to its "|" or the line's end, at most `max` characters.
void copy_field_at(char* destination, const char* p, int max) {
  int length = 0;
  while (length < max && field_byte(p[length]) == FieldByte::kInside) ++length;
  std::memcpy(destination, p, static_cast<size_t>(length));
  destination[length] = '\0';
}

}  // namespace

void get_field(char* destination, const char* line, int n, int max) {
  const char* p = line;
  for (int remaining = n;; --remaining) {
    if (ends_line(*p)) return;
    if (remaining == 0) break;
    p = field_end(p);
    if (ends_line(*p)) return;
    ++p;  // past the "|"
  }
  copy_field_at(destination, p, max);
}

// Field n begins after the line's n-th "|"; one that would begin at the line's end is
// missing, as get_field has it.
LineFields::LineFields(const char* line) {
  const char* p = line;
  if (ends_line(*p)) return;
  start_[count_++] = p;
  while (count_ < kMaxFields) {
    p = field_end(p);
    if (ends_line(*p) || ends_line(p[1])) break;
    start_[count_++] = ++p;
  }
}

void LineFields::copy(char* destination, int n, int max) const {
  if (n < 0 || n >= count_) {
    destination[0] = '\0';
    return;
  }
  copy_field_at(destination, start_[n], max);
}

void cut_at_newline(char* text) {
  char* line_feed = std::strchr(text, '\n');
  if (line_feed != nullptr) *line_feed = '\0';
}

}  // namespace keldrun
