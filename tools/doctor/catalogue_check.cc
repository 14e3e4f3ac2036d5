// SPDX-License-Identifier: MIT
// Checking a catalogue as the door reads it (see catalogue_check.h).
#include "doctor/catalogue_check.h"

#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/path_map.h"

namespace keldrun::tools::doctor {

namespace {

// Reads one catalogue line by line and reports whether its text is laid out as the door expects. A
// single pass counts the lines that are not comments, groups them into blocks separated by comment
// lines, and collects macros that are not known. Findings are reported only after the pass,
// structure first and macros second, and a single ok is given when neither brought a problem.
constexpr int kPieceRoom = 256;  // the door reads catalogue lines in pieces of 255
constexpr int kLabels = 19;
constexpr int kLastMessage = 39;
constexpr const char* kKnownMacros = "$cIOUVW";

// Only the first character decides, so a "#" after a leading blank is text.
bool is_comment(const char* line) {
  return line[0] == '#' || line[0] == ';';
}

}  // namespace

void check_catalogue(const std::string& what, const std::string& name, Findings& findings) {
  char mapped[platform::kMappedPathRoom];
  platform::File file;
  if (!platform::file_open_read(file, name.c_str(), platform::FileMode::kText)) {
    findings.problem(
        what, name + " cannot be opened (the door prints \"Cannot open " + name + "\" and ends)");
    return;
  }
  std::string shown = name;
  if (platform::map_path(name.c_str(), mapped, sizeof mapped) && name != mapped) {
    shown += " (" + std::string(mapped) + ")";
  }
  // Lines counted as the door counts them: each piece of at most 255 bytes is a line.
  int non_comment = 0;
  int blocks = 0;
  int first_block_lines = 0;
  bool in_block = false;
  int line_number = 0;
  std::vector<std::string> macro_problems;
  char line[kPieceRoom];
  while (platform::file_gets(file, line, sizeof line) != nullptr) {
    ++line_number;
    if (is_comment(line)) {
      in_block = false;
      continue;
    }
    // An empty line holds just its newline, so it is no comment: it counts as text and keeps the
    // block going.
    ++non_comment;
    if (!in_block) {
      ++blocks;
      in_block = true;
    }
    if (blocks == 1) ++first_block_lines;
    // Labels are printed up to their first ";" or "#".
    std::size_t end = std::strlen(line);
    if (non_comment <= kLabels) end = std::strcspn(line, ";#");
    for (std::size_t i = 0; i < end; ++i) {
      if (line[i] != '$') continue;
      char next = i + 1 < end ? line[i + 1] : '\0';
      // The NUL case must leave here, because strchr below would find NUL as the terminator of
      // kKnownMacros and take it for a known macro.
      if (next == '\0' || next == '\n') break;  // "$" at the end joins the next line
      if (std::strchr(kKnownMacros, next) == nullptr) {
        macro_problems.push_back("line " + std::to_string(line_number) + ": unknown macro $" +
                                 std::string(1, next) + " (the door prints nothing for it)");
      }
      // Steps over the macro's letter, so "$$c" is the macro "$$" followed by a plain "c", not a
      // use of "$c".
      ++i;
    }
  }
  bool ok = true;
  if (non_comment < kLabels || first_block_lines < kLabels) {
    findings.problem(what, shown + ": labels 1 to 19 must be the first run of lines; the first " +
                               "run has " + std::to_string(first_block_lines));
    ok = false;
  }
  if (blocks < kLastMessage) {
    findings.problem(what, shown + ": " + std::to_string(blocks) + " blocks, so messages " +
                               std::to_string(blocks + 1) + " to " + std::to_string(kLastMessage) +
                               " are missing (the door " + "prints nothing for them)");
    ok = false;
  }
  for (const std::string& text : macro_problems) {
    findings.problem(what, shown + ": " + text);
    ok = false;
  }
  if (ok) {
    findings.ok(what, shown + ": labels 1 to 19 and messages 2 to " + std::to_string(kLastMessage) +
                          " present, macros known");
  }
}

}  // namespace keldrun::tools::doctor
