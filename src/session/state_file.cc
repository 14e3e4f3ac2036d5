// The state file: naming, fresh creation, reading and atomic replacement.
#include "session/state_file.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/catalogue.h"
#include "session/failure.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

bool state_path_usable = false;
// The path as built, for the report, also when it does not fit state_path.
char state_path_shown[512];

bool is_safe_session_name(const char* name) {
  if (name[0] == '\0') return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p < 32 || *p == 127 || *p == '/' || *p == '\\' || *p == ':') return false;
  }
  return true;
}

[[noreturn]] void report_state_failure() {
  report_open_failure(state_path_shown);
}

}  // namespace

void make_state_path(const char* session_name) {
  SessionContext& context = session();
  char file_name[256];
  copy_cut(file_name, sizeof file_name, session_name);
  for (char* p = file_name; *p; ++p) {
    if (*p == '-') *p = '.';
  }
  std::snprintf(state_path_shown, sizeof state_path_shown, "%s%s", context.state_dir, file_name);
  bool safe = is_safe_session_name(session_name) && std::strlen(session_name) < sizeof file_name &&
              std::strcmp(file_name, ".") != 0 && std::strcmp(file_name, "..") != 0;
  state_path_usable =
      join_to_room(context.state_path, sizeof context.state_path, context.state_dir, file_name) &&
      safe;
}

namespace {

// The answer that goes with the state being stored, and whether it is a new session's.
int16_t answer_prompt = 0;
bool answer_welcomes = false;
bool answer_attempted = false;

// Prints the answer and delivers it, once the new state is in place; false when it could
// not be written, which puts the old state back.
bool deliver_answer() {
  answer_attempted = true;
  if (answer_welcomes) {
    std::printf("KELDRUN.EXE Version %s\n\n", version_text);
    print_message(kMessageWelcome);
  }
  print_message(answer_prompt);
  return platform::flush_output();
}

void store_state(const SessionState& state, int16_t prompt, bool welcomes) {
  unsigned char bytes[kStateFileSize];
  // The generation the run read its lists from, so that a further page can be read from
  // the same one; a run that read no database keeps the tag it found.
  SessionState stored = state;
  if (uint16_t tag = platform::held_directory_tag(); tag != 0) stored.generation_tag = tag;
  encode_session_state(stored, bytes);
  answer_prompt = prompt;
  answer_welcomes = welcomes;
  answer_attempted = false;
  if (state_path_usable &&
      platform::replace_file(session().state_path, bytes, sizeof bytes, deliver_answer)) {
    return;
  }
  // An answer that could not be delivered: the old state is back in place, and nothing more
  // can reach the user.
  if (answer_attempted && !platform::flush_output()) {
    platform::end_process(platform::kOutputFailedStatus);
  }
  report_state_failure();
}

}  // namespace

void write_state(const SessionState& state, int16_t prompt) {
  store_state(state, prompt, false);
}

void create_fresh_state(int16_t prompt) {
  store_state(SessionState{}, prompt, true);
}

void read_state(SessionState& state) {
  platform::File file;
  if (!state_path_usable ||
      !platform::file_open_read(file, session().state_path, platform::FileMode::kBinary)) {
    report_state_failure();
  }
  unsigned char bytes[kStateFileSize];
  long got = platform::file_read(file, bytes, sizeof bytes);
  if (got != kStateFileSize) platform::end_process(2);
  state = decode_session_state(bytes);
}

}  // namespace keldrun
