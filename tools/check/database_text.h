// SPDX-License-Identifier: MIT
// One database file as the checker reads it: the whole text, its lines, and the checks of the
// file rules (CR LF ends, no NUL or other stray control byte, lines shorter than 256 bytes),
// of each record line, and of the database's sort order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/problem_list.h"
#include "records/database_keys.h"

namespace keldrun::tools::check {

struct DatabaseText {
  format::Database database = format::Database::kCallsign;
  std::string bytes;
  std::vector<uint32_t> line_starts;  // line i (from 0) starts here; line number is i + 1

  std::size_t line_count() const { return line_starts.size(); }
  // Line i without its line end.
  std::string_view line(std::size_t i) const;
  // The line (from 0) in which `offset` lies.
  std::size_t line_at(uint64_t offset) const;
};

// Reads the file; false (with a problem added) when it cannot be read.
bool read_database(const std::string& path, format::Database database, DatabaseText& text,
                   ProblemList& problems);

// True when the file has Unix line ends throughout: every line ends in LF (the last one may
// have no line end) and none in CR LF, as when it was written or copied as Unix text.
bool has_unix_line_ends(const DatabaseText& text);

// Each returns true when it found nothing.
bool check_file_rules(const DatabaseText& text, ProblemList& problems);
// The cross-reference rules over the call-sign database: a cross-reference to its own call
// sign or round a cycle is a problem; one to a call sign with no line is a warning, listed
// in line order with the problems (FILE:LINE: warning: ...), which does not fail the check.
bool check_cross_references(const DatabaseText& text, ProblemList& problems);

bool check_record_lines(const DatabaseText& text, ProblemList& problems);
bool check_sort_order(const DatabaseText& text, ProblemList& problems);

}  // namespace keldrun::tools::check
