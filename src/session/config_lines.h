// SPDX-License-Identifier: MIT
// The line rules shared by the configuration readers and the catalogue: reading one whole
// line of a configuration file, trimming a value line, and cutting a host line at its comment.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace keldrun {

// Characters of a configuration line that its readers keep: the longest line of the two
// configuration files (the host's pieces of 254, the language list's of 255) and a NUL.
constexpr int kConfigLineRoom = 256;

// One line of a configuration file, read whole: a line longer than the room it is read into
// is one line all the same, its beginning kept and the rest skipped to its end, so that the
// end of a long line is never taken for a line of its own.
struct ConfigLine {
  char text[kConfigLineRoom] = "";  // the line (its beginning when cut short), no line end
  int number = 0;                   // line number in the file, from 1
  int32_t length = 0;               // characters of the whole line, without its line end
  bool cut_short = false;           // longer than the room it was read into
};

// Reads the next line of a text-mode file into `line`, keeping at most `room` - 1 characters
// (room from 2 to kConfigLineRoom) and skipping the rest; `line.number` goes up by one. False
// at the end of the file.
bool read_config_line(platform::File& file, ConfigLine& line, int room = kConfigLineRoom);

// In place: skips leading bytes 1 to 20 and 128 to 255, keeps the text up to the first line
// end, ";" or "#", and removes trailing blanks (and the tabs before a comment).
void trim_config_line(char* text);

// True when a trimmed text holds something besides blanks and tabs.
bool holds_value(const char* text);

// In place: keeps the text up to the first line end, ";" or "#".
void cut_at_comment(char* text);

}  // namespace keldrun
