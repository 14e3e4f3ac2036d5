// SPDX-License-Identifier: MIT
// DoorRun: everything one run of the door holds from the command line to the end of the
// process: the SessionContext (configuration, host and user values, the typed line, the
// state), the program configuration kept open for the catalogue's language list, the open
// message catalogue, the state file's path and the answer stored with it, and the four
// databases. run_door creates the one DoorRun of a run and hands it by reference to every
// part that needs it; nothing of a run lives anywhere else, so that destroying the DoorRun
// leaves the process as a new one would find it (the in-process fuzz target relies on that).
#pragma once

#include <cstdint>

#include "format/database_table.h"
#include "platform/file.h"
#include "session/catalogue.h"
#include "session/host_config.h"
#include "session/session_context.h"

namespace keldrun {

// The state file of the run: its path as built, and the answer that goes out with the next
// state stored.
struct StateFilePlace {
  bool usable = false;
  char shown[512] = "";  // the path as built, for the report, also when it does not fit
  int16_t answer_prompt = 0;
  bool answer_welcomes = false;  // the answer opens a new session
  bool answer_attempted = false;
};

struct DoorRun {
  DoorRun() : catalogue(context) {}
  // Lets go of the database directory the run held (platform::hold_directory).
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  SessionContext context;

  // The program configuration file as load_program_config opened it, kept open so that the
  // catalogue's language list is read from it without opening it again.
  platform::File program_config;
  // False when the configuration's first value did not fit its room (the host configuration
  // then counts as a file that cannot be opened).
  bool host_config_path_fits = true;
  // The host configuration's directory line as read, for the report on INF.SYS.
  char host_dir_line[kHostLineRoom] = "";

  // The catalogue of the user's language, open for the rest of the run; its macros print
  // the values of `context`.
  MessageCatalogue catalogue;

  // The session name (argument 1) that the sysop's failure notices carry.
  const char* session_name = nullptr;

  StateFilePlace state_file;

  // The four databases, by format::Database, each open only within one operation.
  platform::File databases[format::kDatabaseCount];
};

}  // namespace keldrun
