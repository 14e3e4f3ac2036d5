// The line rules shared by the configuration readers and the catalogue: trimming a value
// line, cutting a host line at its comment, and reading the next program configuration value.
#pragma once

#include "platform/file.h"

namespace keldrun {

// Room of a value read from the program configuration: up to 80 characters and a NUL.
constexpr int kConfigValueRoom = 81;

// In place: skips leading bytes 1 to 20 and 128 to 255, keeps the text up to the first line
// end, ";" or "#", and removes trailing blanks.
void trim_config_line(char* text);

// In place: keeps the text up to the first line end, ";" or "#".
void cut_at_comment(char* text);

// Reads pieces of at most 80 characters until one is not empty after trim_config_line and
// stores it in `value` (room kConfigValueRoom). False, with `value` empty, at the end of the file.
bool read_config_value(platform::File& file, char* value);

}  // namespace keldrun
