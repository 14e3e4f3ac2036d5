// SPDX-License-Identifier: MIT
// Finding and reading the program configuration file.
#include "session/program_config.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/program_config_reader.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

constexpr size_t kScratchRoom = kConfigSearchRoom;

// Stores a configuration value into a path field; false when it does not fit the room.
bool store_path_value(char* field, const char* value) {
  copy_cut(field, kPathRoom, value);
  return std::strlen(value) < static_cast<size_t>(kPathRoom);
}

}  // namespace

bool search_for_config(const char* name, char* found) {
  if (name[0] == '\0') return false;
  if (platform::file_exists(name)) {
    copy_cut(found, kScratchRoom, name);
    return true;
  }
  const char* entry = platform::search_path_variable();
  while (*entry != '\0') {
    const char* end = std::strchr(entry, platform::kSearchPathSeparator);
    size_t len = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
    if (len > 0 && len < 4096) {
      bool has_separator = entry[len - 1] == platform::kDirectorySeparator;
      int written = std::snprintf(found, kScratchRoom, "%.*s%s%s", static_cast<int>(len), entry,
                                  has_separator ? "" : "/", name);
      if (written > 0 && static_cast<size_t>(written) < kScratchRoom &&
          platform::file_exists(found)) {
        return true;
      }
    }
    if (end == nullptr) break;
    entry = end + 1;
  }
  found[0] = '\0';
  return false;
}

void config_name_from_program_path(const char* program_path, char* out, size_t room) {
  size_t stem = std::strcspn(program_path, ".");
  int written = std::snprintf(out, room, "%.*s.CFG", static_cast<int>(stem), program_path);
  if (written < 0 || static_cast<size_t>(written) >= room) out[0] = '\0';
}

void strip_to_file_name(const char* path, char* out, size_t room) {
  const char* dot = std::strchr(path, '.');
  if (dot == nullptr) {
    copy_cut(out, room, "");
    return;
  }
  const char* start = dot;
  while (start > path && std::isalnum(static_cast<unsigned char>(start[-1])) &&
         static_cast<unsigned char>(start[-1]) < 128) {
    --start;
  }
  copy_cut(out, room, start);
}

namespace {

// The configuration found by its file name in the working directory or on PATH, when the
// one beside the program cannot be opened; ends the run when none can be. In a frame of its
// own, so that the usual run never touches the stack its path rooms take.
[[gnu::noinline]] void open_config_found_by_search(DoorRun& run, const char* program_path,
                                                   platform::File& file) {
  SessionContext& context = run.context;
  char name[kScratchRoom];
  config_name_from_program_path(program_path, name, sizeof name);
  char file_name[kScratchRoom];
  char found[kScratchRoom];
  strip_to_file_name(name, file_name, sizeof file_name);
  context.config_path[0] = '\0';
  bool opened = false;
  if (search_for_config(file_name, found) && std::strlen(found) < static_cast<size_t>(kPathRoom)) {
    copy_cut(context.config_path, kPathRoom, found);
    opened = run.open_file(file, context.config_path, platform::FileMode::kText);
  }
  if (!opened) {
    tell_sysop_of_failure(run, "the program configuration cannot be opened", context.config_path);
    std::printf("Configuration file %s cannot be opened.\n\n", context.config_path);
    run.end(0);
  }
}

}  // namespace

void load_program_config(DoorRun& run, const char* program_path) {
  SessionContext& context = run.context;
  // The name beside the program is opened only when it fits a path's room; a longer one is
  // looked for by its file name.
  char name[kPathRoom];
  config_name_from_program_path(program_path, name, sizeof name);

  platform::File& file = run.program_config;
  bool opened = false;
  if (name[0] != '\0') {
    copy_cut(context.config_path, kPathRoom, name);
    opened = run.open_file(file, context.config_path, platform::FileMode::kText);
  }
  if (!opened) open_config_found_by_search(run, program_path, file);

  // The four values are the first four lines that count; a missing one is empty.
  ProgramConfigReader reader(file);
  char value[kConfigLineRoom];
  auto next_value = [&reader, &value]() {
    copy_cut(value, sizeof value, reader.next_counted_line() ? reader.value() : "");
  };
  next_value();
  run.host_config_path_fits = store_path_value(context.host_config_path, value);
  next_value();
  store_path_value(context.state_dir, value);
  next_value();
  store_path_value(context.database_dir, value);
  next_value();
  // A page holds page_size - 1 lines: below 2 every page would be empty and "more" offered
  // for ever. The number is taken as written, never as its low 16 bits. A page size outside
  // 2 to 1000 is reported here, before any other file is read or written.
  if (!read_page_size(value, context.page_size)) {
    tell_sysop_of_failure(run, "the program configuration's page size is not from 2 to 1000",
                          context.config_path);
    std::printf("Configuration file %s: page size \"%s\" is not a number from %d to %d.\n\n",
                context.config_path, value, kPageSizeMin, kPageSizeMax);
    run.end(0);
  }
}

bool read_page_size(const char* value, int16_t& page_size) {
  int32_t read = 0;
  if (!read_decimal_within(value, kPageSizeMin, kPageSizeMax, read)) return false;
  page_size = static_cast<int16_t>(read);
  return true;
}

}  // namespace keldrun
