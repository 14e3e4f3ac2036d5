// The two ways a menu step ends: entering a state (store, prompt, status 1) and leaving
// the menu (farewell, status 0 or 2). Also the banner line of the main-menu help.
#include <cstdio>

#include "menu/menu.h"
#include "platform/process.h"
#include "session/catalogue.h"
#include "session/session_context.h"
#include "session/state_file.h"

namespace keldrun {
namespace {

constexpr int16_t kPromptMessage[] = {3, 5, 7, 9, 11, 13, 15, 21, 23, 25, 17, 19};
constexpr int16_t kFarewellMessage = 16;
constexpr const char* kMakersNotice = "(c) 2026 the KELDRUN authors";

}  // namespace

void print_banner_line() {
  std::printf("KELDRUN.EXE Version %s %s \n", version_text, kMakersNotice);
}

void enter_state(SessionState& state, int16_t next) {
  state.menu_state = next;
  write_state(state);
  print_message(kPromptMessage[next]);
  platform::end_process(1);
}

void leave_menu(int status) {
  print_message(kFarewellMessage);
  platform::end_process(status);
}

}  // namespace keldrun
