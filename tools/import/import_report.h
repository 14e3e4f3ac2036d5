// SPDX-License-Identifier: MIT
// Counting what an importer did with every row it read: kept, or left out for a named reason,
// with the malformed rows listed by file and line when a rejects file is given.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/staged_file.h"

namespace keldrun::tools {

enum class RowReason : std::uint8_t {
  kKept,
  kNotActive,        // the licence's status is not "A"
  kNotAmateur,       // radio service not HA or HV
  kNoEntityRow,      // no licensee row for the licence in EN.dat
  kNoHeaderRow,      // a row whose licence has no row in HD.dat
  kHeaderMalformed,  // a row whose licence's HD.dat row is malformed
  kEntityMalformed,  // a licence whose licensee row in EN.dat is malformed
  kNotLicensee,      // an EN.dat row for a contact, not the licensee
  kDuplicateCall,    // another active licence with this call sign was chosen
  kRepeated,         // a second row for the same licence (or call sign)
  kNoState,          // no two-letter state or province could be had
  kMalformed,        // wrong field count, bad identifier, a call sign the door cannot find
  kReplacedByDaily,  // a later daily file holds the licence's row
  kCount,
};

const char* row_reason_name(RowReason reason);

// The counts of one input file.
struct FileCounts {
  std::string name;
  std::uint64_t rows = 0;
  std::uint64_t repaired = 0;  // rows with a stray separator joined back, kept (and counted
                               // under their reason as well)
  std::array<std::uint64_t, static_cast<std::size_t>(RowReason::kCount)> by_reason{};
  void add(RowReason reason, std::uint64_t n = 1) {
    by_reason[static_cast<std::size_t>(reason)] += n;
  }
  std::uint64_t count(RowReason reason) const {
    return by_reason[static_cast<std::size_t>(reason)];
  }
  // "HD.dat: 7 rows, 5 kept; not active 2, ..." with the listed reasons (always shown) and any
  // other reason that occurred, then "; repaired N" when rows were repaired.
  std::string summary(const std::vector<RowReason>& shown) const;
};

// The share of malformed rows of any one file above which an import fails, in percent.
constexpr double kDefaultMaxMalformedPercent = 1.0;

// Whether an import's output may replace the records file: false, with `error` naming the
// reason, when it kept no record or when more than `max_malformed_percent` of the rows of
// one of its files are malformed (a damaged or changed dump, which a weekly job must not
// build a directory from).
bool import_acceptable(const std::vector<FileCounts>& files, std::uint64_t records,
                       double max_malformed_percent, std::string& error);

// Where malformed rows are listed ("FILE:LINE: what is wrong"), when the user asked for it.
class RejectList {
 public:
  // Opens `path` for writing (empty: no list); false with `error` set when it cannot. The list
  // is written in one step: it replaces `path` whole when it is closed, or when it is let go
  // on a failed import, whose malformed rows it lists all the same.
  bool open(const std::string& path, std::string& error);
  ~RejectList();
  void add(const std::string& file, std::uint64_t line, const std::string& what);
  // A row that was repaired and kept: listed, but not among the first malformed rows.
  void add_repaired(const std::string& file, std::uint64_t line, const std::string& what);
  // Puts the list in place; false when anything could not be written.
  bool close();
  // The first rows added ("FILE:LINE: what is wrong"), at most kFirstRows, for the message
  // of a failed import.
  static constexpr std::size_t kFirstRows = 5;
  const std::vector<std::string>& first_rows() const { return first_rows_; }
  // Prints "LABEL: first malformed rows:" and those rows on `errors` (nothing when none).
  void print_first_rows(const char* label, std::FILE* errors) const;

 private:
  std::vector<std::string> first_rows_;
  platform::StagedFile file_;
  bool open_ = false;
  bool failed_ = false;
};

}  // namespace keldrun::tools
