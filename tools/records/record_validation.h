// SPDX-License-Identifier: MIT
// The rules a record's values and the records' cross-references must keep, shared by the
// builder (which refuses a line that breaks them) and `check` (which reports it in a built
// directory):
//   field 2 (last name) at most 40 characters; field 4 (middle initial) at most one;
//   field 8 empty, five digits (ZIP code) or a six-character postal code (A9A9A9);
//   fields 10 to 12 empty or YYDDD: five digits with a day of the year the door reads them
//   in (001 to 365, or 366 in a leap year);
//   a cross-reference never names its own call sign, no chain of them comes back to a call
//   sign it passed, and none is more cross-references away from its record than the door
//   follows; one naming a call sign with no line is only a warning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/call_sign.h"
#include "records/record_fields.h"

namespace keldrun::tools::records {

// Checks the values of a record (not a cross-reference), its dates as the door reads them in
// `current_year` (this year when not given). False with `error` set to the first broken rule.
bool record_values_valid(const RecordFields& fields, std::string& error);
bool record_values_valid(const RecordFields& fields, int current_year, std::string& error);

// One line of the call-sign database or records file, for the cross-reference checks.
struct CallLine {
  std::string call;    // stored six-character call sign
  std::string target;  // stored target of a cross-reference, empty for a record
};

enum class CrossReferenceProblem { kNone, kSelf, kCycle, kTooLong, kAbsentTarget };

// The problem of each line (same order as `lines`): kSelf, kCycle and kTooLong are errors,
// kAbsentTarget a warning, kNone for records and sound cross-references.
std::vector<CrossReferenceProblem> cross_reference_problems(const std::vector<CallLine>& lines);

// The words for a problem, for FILE:LINE: messages.
std::string cross_reference_problem_text(CrossReferenceProblem problem, const CallLine& line);

}  // namespace keldrun::tools::records
