// SPDX-License-Identifier: MIT
// The run of one invocation: usage, counter, configuration, catalogue, host values, state
// file, and the typed line handed to the menu.
#include "door/run.h"

#include <cstdio>
#include <cstring>

#include "menu/menu.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/host_config.h"
#include "session/program_config.h"
#include "session/session_context.h"
#include "session/state_file.h"

namespace keldrun {
namespace {

constexpr int kLastInvocation = 50;

[[noreturn]] void print_usage_and_end(const DoorRun& run) {
  std::printf("\n");
  print_banner_line();
  std::printf("\nIncorrect usage, please see doc file.\n");
  std::printf("\n");
  run.end(0);
}

// Joins the typed words with single blanks, keeping the first characters that fit.
void join_typed_words(int argc, char** argv, char* line, size_t room) {
  size_t used = 0;
  line[0] = '\0';
  for (int i = 5; i < argc && used < room - 1; ++i) {
    if (i > 5) line[used++] = ' ';
    for (const char* p = argv[i]; *p != '\0' && used < room - 1; ++p) line[used++] = *p;
  }
  line[used] = '\0';
}

}  // namespace

void run_door(int argc, char** argv, platform::EndProcessHandler on_end) {
  platform::start_output();
  // The run's one DoorRun: every part of the door reaches the run through it. The process
  // ends inside the run; a harness whose end of process unwinds destroys it on the way out.
  DoorRun run(on_end);
  SessionContext& context = run.context;
  // The run needs arguments 1, 2 and 4; anything shorter gets the usage text.
  if (argc < 5) print_usage_and_end(run);
  run.session_name = argv[1];
  context.counter = read_decimal_16(argv[2]);
  context.input_line[0] = '\0';
  char program_room[platform::kProgramPathRoom];
  load_program_config(run, platform::program_path(argv[0], program_room));
  context.language = 0;
  open_catalogue(run);
  load_host_config(run);
  load_user_record(run, argv[4]);
  // The default catalogue serves until the user record names a language.
  if (context.language != 0) open_catalogue(run);
  make_state_path(run, argv[1]);
  if (context.counter == 0) {
    create_fresh_state(run, kStatePrompts[MENU_MAIN]);
    run.end(1);
  }
  if (context.counter > kLastInvocation) run.end(2);
  read_state(run, context.state);
  join_typed_words(argc, argv, context.input_line, sizeof context.input_line);
  dispatch_input(run, context.state, context.input_line);
}

}  // namespace keldrun
