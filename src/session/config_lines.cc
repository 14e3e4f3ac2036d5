// SPDX-License-Identifier: MIT
// Line rules of the configuration files (see config_lines.h).
#include "session/config_lines.h"

#include <cstring>

namespace keldrun {

bool read_config_line(platform::File& file, ConfigLine& line, int room) {
  if (room < 2 || room > kConfigLineRoom) room = kConfigLineRoom;
  if (platform::file_gets(file, line.text, room) == nullptr) return false;
  ++line.number;
  size_t kept = std::strlen(line.text);
  bool ended = kept > 0 && line.text[kept - 1] == '\n';
  if (ended) line.text[--kept] = '\0';
  line.length = static_cast<int32_t>(kept);
  line.cut_short = false;
  // The rest of a longer line is passed over, counted but not kept.
  char rest[kConfigLineRoom];
  while (!ended && platform::file_gets(file, rest, sizeof rest) != nullptr) {
    size_t more = std::strlen(rest);
    ended = more > 0 && rest[more - 1] == '\n';
    if (ended) --more;
    if (more > 0) line.cut_short = true;
    if (line.length <= INT32_MAX - static_cast<int32_t>(more)) {
      line.length += static_cast<int32_t>(more);
    }
  }
  return true;
}

void trim_config_line(char* text) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
  while ((*start >= 1 && *start <= 20) || *start >= 128) ++start;
  size_t len = 0;
  while (start[len] != '\0' && start[len] != '\n' && start[len] != ';' && start[len] != '#') ++len;
  // The white space that parts a value from its comment is no part of the value, tabs
  // included; without a comment only trailing blanks go.
  const bool before_comment = start[len] == ';' || start[len] == '#';
  while (len > 0 && (start[len - 1] == ' ' || (before_comment && start[len - 1] == '\t'))) --len;
  std::memmove(text, start, len);
  text[len] = '\0';
}

bool holds_value(const char* text) {
  return text[std::strspn(text, " \t")] != '\0';
}

void cut_at_comment(char* text) {
  text[std::strcspn(text, "\n;#")] = '\0';
}

}  // namespace keldrun
