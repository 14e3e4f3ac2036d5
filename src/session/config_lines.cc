// Line rules of the configuration files (see config_lines.h).
#include "session/config_lines.h"

#include <cstring>

namespace keldrun {

void trim_config_line(char* text) {
  // Unsigned, since where char is signed the bytes from 128 up would compare as negative and not
  // be skipped.
  const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
  while ((*start >= 1 && *start <= 20) || *start >= 128) ++start;
  size_t len = 0;
  while (start[len] != '\0' && start[len] != '\n' && start[len] != ';' && start[len] != '#') ++len;
  while (len > 0 && start[len - 1] == ' ') --len;
  // Source and target overlap when leading bytes were skipped, so memcpy would not do.
  std::memmove(text, start, len);
  text[len] = '\0';
}

void cut_at_comment(char* text) {
  text[std::strcspn(text, "\n;#")] = '\0';
}

bool read_config_value(platform::File& file, char* value) {
  // A line of blanks or one holding only a comment trims to nothing and is passed over.
  while (platform::file_gets(file, value, kConfigValueRoom) != nullptr) {
    trim_config_line(value);
    if (value[0] != '\0') return true;
  }
  value[0] = '\0';
  return false;
}

}  // namespace keldrun
