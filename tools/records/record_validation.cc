// SPDX-License-Identifier: MIT
// Value and cross-reference rules of records (see record_validation.h).
#include "records/record_validation.h"

#include <initializer_list>
#include <unordered_map>

#include "format/calendar.h"
#include "lookup/callsign_lookup.h"
#include "platform/process.h"

namespace keldrun::tools::records {
namespace {

// Decides whether a record's values are acceptable and whether the cross-references among all
// lines lead to a record. The value checks look at one record at a time and stop at the first bad
// field. The cross-reference check needs the whole set of lines: a first pass follows targets to
// find self-references, cycles and absent targets, and a second measures how far each remaining
// line is from its record. cross_reference_problem_text then words each result for a message.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_zip_or_postal_code(std::string_view text) {
  // An empty code passes. Otherwise only 06111 or the alternating form K1A0B1 does. Letters of
  // either case count, because parse_records_line checks the values before it upper-cases the
  // text.
  if (text.empty()) return true;
  if (text.size() == 5) {
    for (char c : text) {
      if (!is_digit(c)) return false;
    }
    return true;
  }
  return text.size() == 6 && is_letter(text[0]) && is_digit(text[1]) && is_letter(text[2]) &&
         is_digit(text[3]) && is_letter(text[4]) && is_digit(text[5]);
}

// A day of the year the door reads the date in: 001 to 365, or 366 in a leap year.
bool is_day_date(std::string_view text, format::YearExpansion expand, int current_year) {
  // A missing date is accepted; the expansion decides which century a two-digit year falls in, and
  // so whether day 366 exists.
  return text.empty() || format::is_valid_date_code(text, expand, current_year);
}

}  // namespace

bool record_values_valid(const RecordFields& fields, std::string& error) {
  // Read once, on the first call, so every line checked in one run is judged against the same
  // year, even if the run passes midnight on New Year's Eve.
  static const int this_year = platform::current_year();
  return record_values_valid(fields, this_year, error);
}

// `error` is written only on refusal and names the first failing field; later fields are then not
// looked at.
bool record_values_valid(const RecordFields& fields, int current_year, std::string& error) {
  constexpr std::size_t kLongestLastName = format::record_field(format::kFieldLastName).room;
  constexpr std::size_t kLongestInitial = format::record_field(format::kFieldInitial).room;
  if (fields.field[format::kFieldLastName].size() > kLongestLastName) {
    error = "last name (field 2) longer than " + std::to_string(kLongestLastName) +
            " characters (" + std::to_string(fields.field[format::kFieldLastName].size()) + ")";
    return false;
  }
  if (fields.field[format::kFieldInitial].size() > kLongestInitial) {
    error = "middle initial (field 4) \"" + std::string(fields.field[format::kFieldInitial]) +
            "\" is more than one character";
    return false;
  }
  if (!is_zip_or_postal_code(fields.field[format::kFieldZip])) {
    error = "field 8 \"" + std::string(fields.field[format::kFieldZip]) +
            "\" is neither a five-digit ZIP code nor a six-character postal code";
    return false;
  }
  for (format::RecordField n :
       {format::kFieldLicensed, format::kFieldExpires, format::kFieldLastAction}) {
    // The licence and last-action dates are past dates, the expiry a future one, as the door
    // reads them.
    format::YearExpansion expand =
        n == format::kFieldExpires ? format::expand_year_forward : format::expand_year_backward;
    if (!is_day_date(fields.field[n], expand, current_year)) {
      error = "date \"" + std::string(fields.field[n]) + "\" (field " + std::to_string(n) +
              ") is not YYDDD with a day of its year (001 to 365, 366 in a leap year)";
      return false;
    }
  }
  return true;
}

// The result has one entry for each line, in the same order. Calls and targets must be in the same
// stored layout, since they are matched as whole strings; an empty target marks a record.
std::vector<CrossReferenceProblem> cross_reference_problems(const std::vector<CallLine>& lines) {
  std::vector<CrossReferenceProblem> problems(lines.size(), CrossReferenceProblem::kNone);
  // The first line of each call sign is the one the door finds.
  std::unordered_map<std::string, std::size_t> first_line;
  first_line.reserve(lines.size());
  // emplace leaves an existing entry alone, so a repeated call sign keeps its lowest line number.
  for (std::size_t i = 0; i < lines.size(); ++i) first_line.emplace(lines[i].call, i);
  // state: 0 not yet seen, 1 on the chain being followed, 2 settled.
  std::vector<unsigned char> state(lines.size(), 0);
  std::vector<std::size_t> chain;
  for (std::size_t start = 0; start < lines.size(); ++start) {
    // Lines settled by an earlier chain are skipped, so each cross-reference is put on a chain
    // only once.
    if (lines[start].target.empty() || state[start] != 0) continue;
    if (lines[start].target == lines[start].call) {
      problems[start] = CrossReferenceProblem::kSelf;
      state[start] = 2;
      continue;
    }
    chain.clear();
    std::size_t at = start;
    CrossReferenceProblem ending = CrossReferenceProblem::kNone;
    for (;;) {
      state[at] = 1;
      chain.push_back(at);
      auto next = first_line.find(lines[at].target);
      if (next == first_line.end()) {
        // Only the line that names the missing call sign is marked; lines that lead to it keep
        // kNone.
        problems[at] = CrossReferenceProblem::kAbsentTarget;
        break;
      }
      std::size_t n = next->second;
      if (lines[n].target.empty()) break;  // a record ends the chain
      // With A to B, B to C and C to B, the walk from A holds A, B and C when it meets B again.
      // All three are then marked kCycle, A too, since it can never reach a record.
      if (state[n] == 1) {
        ending = CrossReferenceProblem::kCycle;  // back to a line of this chain
        break;
      }
      // A settled line already carries its verdict, so the walk stops here and takes over only a
      // cycle; a settled line with an absent target passes nothing back.
      if (state[n] == 2) {
        if (problems[n] == CrossReferenceProblem::kCycle ||
            problems[n] == CrossReferenceProblem::kSelf) {
          ending = CrossReferenceProblem::kCycle;  // leads into a cycle
        }
        break;
      }
      // The self-reference stays off the chain, so the loop below cannot overwrite its kSelf with
      // kCycle; the lines leading to it do get kCycle.
      if (lines[n].target == lines[n].call) {
        problems[n] = CrossReferenceProblem::kSelf;
        state[n] = 2;
        ending = CrossReferenceProblem::kCycle;
        break;
      }
      at = n;
    }
    for (std::size_t n : chain) {
      state[n] = 2;
      if (ending == CrossReferenceProblem::kCycle) problems[n] = CrossReferenceProblem::kCycle;
    }
  }
  // The cross-references between each sound line and its record, the line itself counted:
  // the door follows no more than CROSS_REFERENCE_LIMIT of them and says a call sign further
  // away is not in the directory. kNoRecord for a chain that ends at a missing call sign.
  constexpr long kUnknown = -1;
  constexpr long kNoRecord = -2;
  // Distances are kept for each line, so chains that share a tail measure it once.
  std::vector<long> to_record(lines.size(), kUnknown);
  for (std::size_t start = 0; start < lines.size(); ++start) {
    if (to_record[start] != kUnknown || problems[start] != CrossReferenceProblem::kNone) continue;
    chain.clear();
    std::size_t at = start;
    long reached = 0;
    // This walk must end: a line that leads into a cycle was marked in the first pass and is not
    // used as a start.
    while (!lines[at].target.empty()) {
      chain.push_back(at);
      auto next = first_line.find(lines[at].target);
      if (next == first_line.end() || problems[next->second] == CrossReferenceProblem::kSelf ||
          problems[next->second] == CrossReferenceProblem::kCycle) {
        reached = kNoRecord;
        break;
      }
      at = next->second;
      // Reaching a measured line ends the walk early; its value may be a distance or kNoRecord.
      if (to_record[at] != kUnknown) {
        reached = to_record[at];
        break;
      }
    }
    if (chain.empty()) to_record[start] = 0;  // a record
    // Goes back from the end so that each line adds one to the distance after it: for A to B to C
    // to a record, C gets 1, B 2 and A 3. Only lines beyond the limit are marked, and kNoRecord is
    // passed back unchanged.
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
      if (reached != kNoRecord) ++reached;
      to_record[*n] = reached;
      if (reached > CROSS_REFERENCE_LIMIT && problems[*n] == CrossReferenceProblem::kNone) {
        problems[*n] = CrossReferenceProblem::kTooLong;
      }
    }
  }
  return problems;
}

std::string cross_reference_problem_text(CrossReferenceProblem problem, const CallLine& line) {
  std::string call = written_call_sign(line.call.data());
  // A record has no target, and written_call_sign needs six characters to read, so an empty one is
  // not passed to it.
  std::string target = line.target.empty() ? "" : written_call_sign(line.target.data());
  switch (problem) {
    case CrossReferenceProblem::kSelf:
      return "cross-reference from " + call + " to itself";
    case CrossReferenceProblem::kCycle:
      return "cross-reference from " + call + " to " + target +
             " leads round a cycle of cross-references";
    case CrossReferenceProblem::kTooLong:
      return "cross-reference from " + call + " to " + target + " reaches its record only after " +
             "more than " + std::to_string(CROSS_REFERENCE_LIMIT) +
             " cross-references, and the door follows at most " +
             std::to_string(CROSS_REFERENCE_LIMIT);
    case CrossReferenceProblem::kAbsentTarget:
      // Only this text begins with "warning:"; the others carry no such prefix, and kNone gives an
      // empty string.
      return "warning: cross-reference from " + call + " to " + target +
             ", which is not in the directory";
    case CrossReferenceProblem::kNone:
      break;
  }
  return "";
}

}  // namespace keldrun::tools::records
