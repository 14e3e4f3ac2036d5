// SPDX-License-Identifier: MIT
// DoorRun: everything one run of the door holds from the command line to the end of the
// process: the read buffers and the held database directory every file of the run is opened
// with, the SessionContext (configuration, host and user values, the typed line, the state),
// the program configuration kept open for the catalogue's language list, the open message
// catalogue, the state file's path and the answer stored with it, and the four databases.
// run_door creates the one DoorRun of a run and hands it by reference to every part that
// needs it; nothing of a run lives anywhere else, so that destroying the DoorRun leaves the
// process as a new one would find it (the in-process fuzz target relies on that).
#pragma once

#include <cstdint>

#include "format/database_table.h"
#include "platform/buffer_pool.h"
#include "platform/file.h"
#include "platform/held_directory.h"
#include "platform/process.h"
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
  // `on_end`: what ends the run instead of the process (platform::end_process), for the test
  // and fuzz programs; the door's own runs have none.
  explicit DoorRun(platform::EndProcessHandler on_end = nullptr)
      : end_handler(on_end), catalogue(context, held_directory, buffers) {}
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // Opens `path` for reading as every file of the run is opened: relative to the held
  // database directory when it lies directly in it, with a buffer from the run's pool
  // (platform::File::open_read).
  bool open_file(platform::File& file, const char* path, platform::FileMode mode,
                 platform::FileReads reads = platform::FileReads::kSearches);

  // Flushes standard output and ends the run, and with it the process, with `status`
  // (platform::end_process).
  [[noreturn]] void end(int status) const { platform::end_process(status, end_handler); }

  // First, so that they outlive every file of the run below: the buffers the run's files
  // read through, and the database directory the run holds once it needs a database
  // (engine/database_generation.h), let go when the run ends.
  platform::BufferPool buffers;
  platform::HeldDirectory held_directory;

  const platform::EndProcessHandler end_handler;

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
