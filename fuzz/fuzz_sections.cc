// SPDX-License-Identifier: MIT
// Splitting a door fuzz input into its named sections.
#include "fuzz_sections.h"

namespace keldrun::fuzz {

// Walks from one header to the next and cuts out names and contents as views into the caller's
// text, so the result is valid only while that text lives. Repeated and empty names are passed on
// as found.
std::vector<FuzzSection> split_sections(std::string_view input) {
  std::vector<FuzzSection> sections;
  size_t header = input.substr(0, 2) == "%%" ? 0 : input.find("\n%%");
  if (header != 0 && header != std::string_view::npos) ++header;
  while (header != std::string_view::npos) {
    size_t name_start = header + 2;
    size_t name_end = input.find('\n', name_start);
    if (name_end == std::string_view::npos) {
      sections.push_back({input.substr(name_start), {}});
      break;
    }
    size_t next = input.find("\n%%", name_end);
    size_t content_end = next == std::string_view::npos ? input.size() : next;
    size_t content_start = name_end + 1;
    // For "%%a\n%%b" the line feed at 3 both ends the name and starts the next header, so start 4
    // is pulled back to 3.
    if (content_start > content_end) content_start = content_end;
    sections.push_back({input.substr(name_start, name_end - name_start),
                        input.substr(content_start, content_end - content_start)});
    header = next == std::string_view::npos ? next : next + 1;
  }
  return sections;
}

}  // namespace keldrun::fuzz
