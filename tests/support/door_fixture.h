// SPDX-License-Identifier: MIT
// A temporary door installation for end-to-end tests: program configuration, host
// configuration, INF.SYS, a test catalogue, state and database directories, and helpers
// that run the built door and admin tool in it the way the host does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/session_state.h"
#include "state_file_bytes.h"

namespace keldrun::testing {

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

// Runs `argv` (argv[0] is passed as the program's argument 0; `program` is what is executed)
// in `working_dir`, feeding `input` on standard input.
RunResult run_program(const std::string& program, const std::vector<std::string>& argv,
                      const std::string& working_dir = "", const std::string& input = "");

// Starts `program` with `argv` (argv[0] is passed as argument 0), standard input from
// /dev/null and standard output and error to the given files ("" for /dev/null), without
// waiting for it. Returns the pid, or -1 when it could not be started.
int spawn_to_files(const std::string& program, const std::vector<std::string>& argv,
                   const std::string& out_path, const std::string& err_path = "");

// Waits for a process started by spawn_to_files; its exit status, or -1.
int wait_status(int pid);

// The test catalogue: label n is "Ln", message n is "<n>" followed by a line end.
std::string numbered_catalogue();

class DoorFixture {
 public:
  DoorFixture();
  ~DoorFixture();
  DoorFixture(const DoorFixture&) = delete;
  DoorFixture& operator=(const DoorFixture&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  void write_file(const std::string& relative, const std::string& content) const;
  std::string read_file(const std::string& relative) const;
  // The eight database and index files of the generation in `dir`, concatenated with a
  // separator after each, to compare two generations byte for byte.
  std::string generation_bytes(const std::string& dir) const;
  bool exists(const std::string& relative) const;
  void remove(const std::string& relative) const;

  // The program path the door is started under (its configuration file sits beside it).
  std::string door_argv0() const { return path("door/KELDRUN.EXE"); }
  // The program configuration with the given page size and default catalogue.
  void write_program_config(int page_size, const std::string& extra_lines = "") const;

  // One run of the door: session name, counter, record number and typed words.
  RunResult run(const std::string& session, const std::string& counter,
                const std::vector<std::string>& words = {}, const std::string& record = "0") const;
  // A run with an arbitrary argument list after argument 0.
  RunResult run_args(const std::vector<std::string>& args) const;

  // The state file of a session, as bytes ("" when missing).
  std::string state_bytes(const std::string& session_file = "QX1ZZ") const;
  void set_state_bytes(const std::string& bytes, const std::string& session_file = "QX1ZZ") const;
  // The state file of a session decoded, zero-filled where it is short or missing.
  SessionState state(const std::string& session_file = "QX1ZZ") const;
  void set_state(const SessionState& state, const std::string& session_file = "QX1ZZ") const;
  // Stores a fresh state at `menu_state` for the test session.
  void start_at(int16_t menu_state) const;

  // One run of the test session (QX1ZZ, counter 1, record 0) with the typed words.
  RunResult type(const std::vector<std::string>& words = {}) const;

  // keldrun-admin with the given arguments, in the fixture's root.
  RunResult admin(const std::vector<std::string>& args, const std::string& input = "") const;
  // Writes `records_text` to records.txt and runs keldrun-admin build with `options` on it,
  // into the database directory db.
  RunResult build_directory(const std::string& records_text,
                            const std::vector<std::string>& options = {}) const;

 private:
  std::string root_;
};

}  // namespace keldrun::testing
