// SPDX-License-Identifier: MIT
// The state file: naming, fresh creation, reading and atomic replacement.
#include "session/state_file.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

bool is_safe_session_name(const char* name) {
  if (name[0] == '\0') return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p < 32 || *p == 127 || *p == '/' || *p == '\\' || *p == ':') return false;
  }
  return true;
}

[[noreturn]] void report_state_failure(DoorRun& run) {
  report_open_failure(run, run.state_file.shown);
}

}  // namespace

void make_state_path(DoorRun& run, const char* session_name) {
  SessionContext& context = run.context;
  StateFilePlace& place = run.state_file;
  char file_name[256];
  copy_cut(file_name, sizeof file_name, session_name);
  for (char* p = file_name; *p; ++p) {
    if (*p == '-') *p = '.';
  }
  std::snprintf(place.shown, sizeof place.shown, "%s%s", context.state_dir, file_name);
  bool safe = is_safe_session_name(session_name) && std::strlen(session_name) < sizeof file_name &&
              std::strcmp(file_name, ".") != 0 && std::strcmp(file_name, "..") != 0;
  place.usable =
      join_to_room(context.state_path, sizeof context.state_path, context.state_dir, file_name) &&
      safe;
}

namespace {

// Prints the answer that goes with the state being stored and delivers it, once the new
// state is in place; false when it could not be written, which puts the old state back.
bool deliver_answer(DoorRun& run) {
  StateFilePlace& place = run.state_file;
  place.answer_attempted = true;
  if (place.answer_welcomes) {
    std::printf("KELDRUN.EXE Version %s\n\n", version_text);
    run.catalogue.print_message(kMessageWelcome);
  }
  run.catalogue.print_message(place.answer_prompt);
  return platform::flush_output();
}

void store_state(DoorRun& run, const SessionState& state, int16_t prompt, bool welcomes) {
  StateFilePlace& place = run.state_file;
  unsigned char bytes[kStateFileSize];
  // The generation the run read its lists from, so that a further page can be read from
  // the same one; a run that read no database keeps the tag it found.
  SessionState stored = state;
  if (uint16_t tag = run.held_directory.tag(); tag != 0) stored.generation_tag = tag;
  encode_session_state(stored, bytes);
  place.answer_prompt = prompt;
  place.answer_welcomes = welcomes;
  place.answer_attempted = false;
  if (place.usable && platform::replace_file(run.context.state_path, bytes, sizeof bytes,
                                             [&run]() { return deliver_answer(run); })) {
    return;
  }
  // An answer that could not be delivered: the old state is back in place, and nothing more
  // can reach the user.
  if (place.answer_attempted && !platform::flush_output()) {
    run.end(platform::kOutputFailedStatus);
  }
  report_state_failure(run);
}

}  // namespace

void write_state(DoorRun& run, const SessionState& state, int16_t prompt) {
  store_state(run, state, prompt, false);
}

void create_fresh_state(DoorRun& run, int16_t prompt) {
  store_state(run, SessionState{}, prompt, true);
}

void read_state(DoorRun& run, SessionState& state) {
  platform::File file;
  if (!run.state_file.usable ||
      !run.open_file(file, run.context.state_path, platform::FileMode::kBinary)) {
    report_state_failure(run);
  }
  unsigned char bytes[kStateFileSize];
  long got = platform::file_read(file, bytes, sizeof bytes);
  if (got != kStateFileSize) run.end(2);
  state = decode_session_state(bytes);
}

}  // namespace keldrun
