// SPDX-License-Identifier: MIT
// Printing the doctor's findings (see findings.h).
#include "doctor/findings.h"

#include <cstdio>

#include "cli/printable_text.h"
namespace keldrun::tools::doctor {

namespace {
// Writes each finding as one line, its kind first and both texts passed through printable_text,
// and flushes at once so that the line is out before the next check starts; problem() also raises
// the count behind the exit status.
void print(const char* kind, const std::string& what, const std::string& text) {
  std::printf("%s: %s: %s\n", kind, cli::printable_text(what).c_str(),
              cli::printable_text(text).c_str());
  std::fflush(stdout);
}
}  // namespace

void Findings::ok(const std::string& what, const std::string& text) {
  print("ok", what, text);
}

void Findings::note(const std::string& what, const std::string& text) {
  print("note", what, text);
}

void Findings::problem(const std::string& what, const std::string& text) {
  ++problems_;
  print("problem", what, text);
}

}  // namespace keldrun::tools::doctor
