// SPDX-License-Identifier: MIT
// Reading the program configuration's counted lines (see program_config_reader.h).
#include "session/program_config_reader.h"

#include <cstring>

#include "session/bounded_text.h"

namespace keldrun {

ProgramConfigReader::ProgramConfigReader(platform::File& file) : file_(file) {
  platform::file_seek(file_, 0);
}

bool ProgramConfigReader::next_line() {
  counted_now_ = 0;
  value_[0] = '\0';
  if (!read_config_line(file_, line_)) return false;
  copy_cut(value_, sizeof value_, line_.text);
  trim_config_line(value_);
  if (!holds_value(value_)) {
    value_[0] = '\0';
    return true;
  }
  counted_now_ = ++counted_;
  if (counted_now_ >= kFirstLanguageLine) {
    // A catalogue name is taken from the line's first non-blank character.
    const char* text = line_.text;
    while (*text == ' ') ++text;
    copy_cut(value_, sizeof value_, text);
    trim_config_line(value_);
  }
  return true;
}

bool ProgramConfigReader::next_counted_line() {
  while (next_line()) {
    if (counted_now_ != 0) return true;
  }
  return false;
}

}  // namespace keldrun
