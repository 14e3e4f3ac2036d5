// SPDX-License-Identifier: MIT
// Row counts and the rejects list of the importers (see import_report.h).
#include "import/import_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/plural.h"

namespace keldrun::tools {

// Words the row counts, lists the malformed rows and judges whether an import may stand. The
// importer counts each row in a FileCounts, which summary() prints and import_acceptable()
// measures against the limit. RejectList writes its lines to a staged file and keeps the first few
// in memory for the message of a failed import. Its failed_ flag is never reset: after one failed
// write nothing more is written, and close() discards the list instead of committing it.
const char* row_reason_name(RowReason reason) {
  switch (reason) {
    case RowReason::kKept:
      return "kept";
    case RowReason::kNotActive:
      return "not active";
    case RowReason::kNotAmateur:
      return "not amateur";
    case RowReason::kNoEntityRow:
      return "no entity row";
    case RowReason::kNoHeaderRow:
      return "no header row";
    case RowReason::kHeaderMalformed:
      return "header row malformed";
    case RowReason::kEntityMalformed:
      return "licensee row malformed";
    case RowReason::kNotLicensee:
      return "not the licensee";
    case RowReason::kDuplicateCall:
      return "call sign held by a chosen licence";
    case RowReason::kRepeated:
      return "repeated";
    case RowReason::kNoState:
      return "no state";
    case RowReason::kMalformed:
      return "malformed";
    case RowReason::kReplacedByDaily:
      return "replaced by a daily";
    // Not a reason but the size of by_reason; with no default label, compilers can warn when a new
    // reason lacks a name.
    case RowReason::kCount:
      break;
  }
  return "?";
}

std::string FileCounts::summary(const std::vector<RowReason>& shown) const {
  std::string text = name + ": " + cli::count_of(rows, "row", "rows") + ", " +
                     std::to_string(count(RowReason::kKept)) + " kept";
  const char* separator = "; ";
  // Starts at 1 because kKept is 0 and already printed above.
  for (std::size_t n = 1; n < by_reason.size(); ++n) {
    RowReason reason = static_cast<RowReason>(n);
    bool listed = std::find(shown.begin(), shown.end(), reason) != shown.end();
    // A listed reason shows even as "not active 0"; an unlisted one needs at least one row.
    if (!listed && by_reason[n] == 0) continue;
    text += separator;
    text += row_reason_name(reason);
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap inside
    // libstdc++ for `"literal" + std::string&&`.
    text += ' ';
    text += std::to_string(by_reason[n]);
    separator = ", ";
  }
  if (repaired > 0) {
    text += "; repaired ";
    text += std::to_string(repaired);
  }
  return text;
}

bool RejectList::open(const std::string& path, std::string& error) {
  // open_ stays false, so add() writes nothing but still collects the first rows.
  if (path.empty()) return true;
  if (!file_.open(path, error)) return false;
  open_ = true;
  return true;
}

bool RejectList::close() {
  // A second call, such as the destructor's after an explicit close(), leaves the file alone and
  // repeats the result.
  if (!open_) return !failed_;
  open_ = false;
  if (failed_) {
    file_.discard();  // a list that could not be written whole is not put in place
    return false;
  }
  std::string error;
  if (!file_.commit(error)) failed_ = true;
  return !failed_;
}

RejectList::~RejectList() {
  // The result is lost here, so a caller who must know whether the list was written calls close()
  // first.
  close();
}

void RejectList::add(const std::string& file, std::uint64_t line, const std::string& what) {
  const std::string text = file + ":" + std::to_string(line) + ": " + what + "\n";
  // Comes before the check of open_, so a failed import can show these rows without a rejects
  // file.
  if (first_rows_.size() < kFirstRows) first_rows_.push_back(text);
  if (!open_ || failed_) return;
  std::string error;
  if (!file_.write(text.data(), text.size(), error)) failed_ = true;
}

void RejectList::add_repaired(const std::string& file, std::uint64_t line,
                              const std::string& what) {
  if (!open_ || failed_) return;
  const std::string text = file + ":" + std::to_string(line) + ": " + what + "\n";
  std::string error;
  if (!file_.write(text.data(), text.size(), error)) failed_ = true;
}

void RejectList::print_first_rows(const char* label, std::FILE* errors) const {
  if (first_rows_.empty()) return;
  std::fprintf(errors, "%s: first malformed rows:\n", label);
  // Each row already ends in a line break.
  for (const std::string& row : first_rows_) std::fprintf(errors, "  %s", row.c_str());
}

bool import_acceptable(const std::vector<FileCounts>& files, std::uint64_t records,
                       double max_malformed_percent, std::string& error) {
  for (const FileCounts& counts : files) {
    std::uint64_t malformed = counts.count(RowReason::kMalformed);
    // With a limit of 1 and 200 rows, 2 malformed give 200 against 200 and pass, while 3 give 300
    // and fail. A file without rows passes here.
    if (counts.rows > 0 && static_cast<double>(malformed) * 100.0 >
                               max_malformed_percent * static_cast<double>(counts.rows)) {
      char text[160];
      // A longer message is cut to 159 characters.
      std::snprintf(text, sizeof text, "%s: %llu of %llu rows malformed, more than %g%%",
                    counts.name.c_str(), static_cast<unsigned long long>(malformed),
                    static_cast<unsigned long long>(counts.rows), max_malformed_percent);
      error = text;
      return false;
    }
  }
  // Catches what the shares cannot: files that are empty, or whose rows were all left out for
  // other reasons.
  if (records == 0) {
    error = "no record kept";
    return false;
  }
  return true;
}

}  // namespace keldrun::tools
