// SPDX-License-Identifier: MIT
// The US amateur licence dump (HD.dat, EN.dat and AM.dat of the weekly file, from its folder
// or its zip archive, with the daily files made since laid over it: see daily_changes.h)
// turned into builder records: licences joined on the unique system identifier, active
// amateur licences only, one record per call sign, and a cross-reference from each previous
// call sign that is not itself active.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "import/import_report.h"

namespace keldrun::tools {

struct UlsImportOptions {
  std::string input;                 // folder holding HD.dat, EN.dat, AM.dat, or the zip archive
  std::vector<std::string> dailies;  // daily files (folders or archives) laid over it
  bool allow_gaps = false;           // apply the dailies even when a day's file is missing
  std::string output;                // records file
  std::string rejects;               // list of malformed rows ("" for none)
  int current_year = 0;              // the year the door reads the dates in
  bool progress = false;
  double max_malformed_percent = kDefaultMaxMalformedPercent;
};

// A daily file given to the import, and whether it was applied.
struct DailyOutcome {
  std::string path;
  std::string created;   // its creation date as read
  bool applied = false;  // false: made before the weekly, so not applied
};

struct UlsImportReport {
  std::vector<FileCounts> files;      // HD, AM, EN of the weekly, then of each applied daily
  std::string weekly_created;         // the weekly's creation date, when dailies were given
  std::vector<DailyOutcome> dailies;  // those made before the weekly first, then by date
  std::string gaps;                   // the missing days imported over (--allow-gaps)
  std::uint64_t records = 0;
  std::uint64_t cross_references = 0;
  std::uint64_t previous_call_active = 0;    // no cross-reference: the previous call is active
  std::uint64_t previous_call_unusable = 0;  // not a call sign the door can find
  std::uint64_t previous_call_claimed = 0;   // a later grant took the same previous call
  std::uint64_t without_amateur_row = 0;     // records written without a class (no AM row)
  std::uint64_t dates_left_out = 0;          // invalid dates, or ones the door would misprint
};

// Runs the import. Errors (files that cannot be read or written) are printed on `errors` with
// the file name, and the line where there is one; returns false after one of them.
bool run_uls_import(const UlsImportOptions& options, UlsImportReport& report, std::FILE* errors);

// The summary printed at the end of the import.
std::string uls_summary(const UlsImportReport& report);

}  // namespace keldrun::tools
