// SPDX-License-Identifier: MIT
// A door installation in a private temporary directory for the in-process door fuzz target:
// every file the door reads or writes sits in it under a fixed name, laid out anew from the
// fuzz input's sections before each run. Names without directory separators keep the program
// configuration, and so every path the door writes to, inside the directory:
//
//   KELDRUN.EXE (argument 0; not a file)   KELDRUN.CFG  cfg     HOST.CFG     host
//   test.cat     cat                       second.cat   cat2    st-QX1ZZ     state
//   db-tarvo1.dat .. db-tarvo4.dat   db1 .. db4    db-tarvo1x.dat .. db-tarvo4x.dat  ix1 .. ix4
//   host/INF.SYS inf    host/wp/VOXA_WP.NDX wpndx    host/wp/VOXA_WP.DAT wpdat
//
// Section "args" holds the command line after argument 0, one argument a line. A section name
// preceded by "+" puts a directory in the file's place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_sections.h"

namespace keldrun::fuzz {

class DoorSandbox {
 public:
  // Creates the directory (/dev/shm/kdfzXXXXXX, in memory). Aborts when it cannot.
  DoorSandbox();
  ~DoorSandbox();

  const std::string& root() const { return root_; }
  std::string program_path() const { return root_ + "/KELDRUN.EXE"; }

  // Removes whatever the last run left and writes the files of `sections`. False when the
  // input is one the sandbox refuses to run: a program configuration or session name with a
  // directory separator, which could send the state file out of the directory.
  bool lay_out(const std::vector<FuzzSection>& sections);

  // The command line of the last lay_out: argument 0 and the lines of "args".
  std::vector<std::string>& arguments() { return arguments_; }

  // Around one door run: enter the directory, note the open descriptors and make PATH the
  // directory alone; then go back to the previous working directory and PATH, and close every
  // descriptor the run left open.
  void enter();
  void leave();

 private:
  void clear();

  std::string root_;
  int previous_dir_ = -1;
  bool had_path_ = false;
  std::string saved_path_;
  std::vector<int> open_before_;
  std::vector<std::string> arguments_;
};

}  // namespace keldrun::fuzz
