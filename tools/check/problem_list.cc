// SPDX-License-Identifier: MIT
// Collecting and printing problems (see problem_list.h).
#include "check/problem_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "cli/plural.h"
#include "cli/printable_text.h"

namespace keldrun::tools::check {

namespace {
// Gathers problems and warnings in one list in the order they are added, and sorts them only when
// printing. Warnings share the list but are counted apart, so they appear in the report without
// changing size() or empty(). The limit here applies to both kinds together.
constexpr std::size_t kProblemsShown = 50;
// Problems of the file as a whole come after those of its lines.
uint64_t sort_line(const Problem& problem) {
  return problem.line == 0 ? UINT64_MAX : problem.line;
}
}  // namespace

void ProblemList::add(uint64_t line, int64_t offset, std::string message) {
  problems_.push_back({line, offset, std::move(message)});
}

void ProblemList::add_warning(uint64_t line, std::string message) {
  // The counter must rise with each warning stored, because size() subtracts it from the length of
  // the list.
  problems_.push_back({line, -1, "warning: " + std::move(message), true});
  ++warnings_;
}

void ProblemList::append(const ProblemList& other) {
  // `other` must be a different list, as a vector cannot insert a range of its own elements.
  problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
  warnings_ += other.warnings_;
}

void ProblemList::print() const {
  std::vector<Problem> sorted = problems_;
  // A stable sort keeps problems of the same line in the order they were found.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Problem& a, const Problem& b) { return sort_line(a) < sort_line(b); });
  std::size_t shown = 0;
  for (const Problem& problem : sorted) {
    const std::string message = cli::printable_text(problem.message);
    // True at the 51st item: with 120 in the list, 50 are printed and 70 are counted as left.
    if (shown++ == kProblemsShown) {
      std::printf("%s: ... and %s more\n", path_.c_str(),
                  cli::count_of(sorted.size() - kProblemsShown, "problem", "problems").c_str());
      break;
    }
    if (problem.warning) {
      std::printf("%s:%llu: %s\n", path_.c_str(), static_cast<unsigned long long>(problem.line),
                  message.c_str());
    } else if (problem.line > 0) {
      std::printf("%s:%llu: offset %lld: %s\n", path_.c_str(),
                  static_cast<unsigned long long>(problem.line),
                  static_cast<long long>(problem.offset), message.c_str());
    } else if (problem.offset >= 0) {
      std::printf("%s: offset %lld: %s\n", path_.c_str(), static_cast<long long>(problem.offset),
                  message.c_str());
    } else {
      std::printf("%s: %s\n", path_.c_str(), message.c_str());
    }
  }
}

}  // namespace keldrun::tools::check
