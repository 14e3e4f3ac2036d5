// SPDX-License-Identifier: MIT
// The program configuration file's lines as the door counts them: the one rule by which the
// door's four values, its language list and doctor's report of them are read.
#pragma once

#include "platform/file.h"
#include "session/config_lines.h"

namespace keldrun {

// Counted lines 1 to 4 hold the four values; 5 names the default catalogue (language 0),
// 5 + k the catalogue of language k.
constexpr int kProgramConfigValues = 4;
constexpr int kFirstLanguageLine = kProgramConfigValues + 1;

// Reads the program configuration line by line from the start of the file. A line counts
// when it holds more than blanks and tabs after trim_config_line; blank lines and comment
// lines, including one whose ";" follows a tab, count for nothing. A line longer than
// kConfigLineRoom - 1 characters is one line: its end is skipped, never taken as a value of its
// own.
class ProgramConfigReader {
 public:
  explicit ProgramConfigReader(platform::File& file);

  // The next line of the file, whether it counts or not; false at the end of the file.
  bool next_line();
  // The next line that counts; false at the end of the file.
  bool next_counted_line();

  // The line read last.
  const ConfigLine& line() const { return line_; }
  // Its count (1 to 4 a value, kFirstLanguageLine on the language list), 0 when it does not
  // count.
  int counted() const { return counted_now_; }
  // What it holds: a value trimmed by trim_config_line; a language list line's catalogue
  // name, trimmed the same way after its leading blanks; empty for a line that does not count.
  const char* value() const { return value_; }

 private:
  platform::File& file_;
  ConfigLine line_;
  int counted_ = 0;
  int counted_now_ = 0;
  char value_[kConfigLineRoom] = "";
};

}  // namespace keldrun
