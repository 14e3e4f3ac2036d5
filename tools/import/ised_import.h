// SPDX-License-Identifier: MIT
// The Canadian amateur call-sign list (the ";"-delimited file with a header line, or the zip
// archive it is published in) turned into builder records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "import/import_report.h"
#include "import/record_line.h"

namespace keldrun::tools {

struct IsedImportOptions {
  std::string input;    // amateur_delim.txt, or the zip archive holding it
  std::string output;   // records file
  std::string rejects;  // list of malformed rows ("" for none)
  bool progress = false;
  double max_malformed_percent = kDefaultMaxMalformedPercent;
};

struct IsedImportReport {
  FileCounts counts;
  std::uint64_t records = 0;
  std::uint64_t province_from_call = 0;    // province taken from the call-sign prefix
  std::uint64_t province_from_postal = 0;  // province taken from the postal code
  std::uint64_t postal_code_dropped = 0;   // postal codes not of the form A9A9A9
};

// The qualification columns of one row ("A".."E" when held).
struct IsedQualifications {
  bool basic = false, morse5 = false, morse12 = false, advanced = false, honours = false;
};

// Class code of a row: "C" club, "A" Advanced, "H" Basic with Honours, "B" Basic, "" none.
std::string ised_class_code(const IsedQualifications& held, bool club);
// The qualifications in words ("BASIC WITH HONOURS, MORSE 12 WPM").
std::string ised_qualification_text(const IsedQualifications& held);
// Province of a call-sign prefix ("VE3..." gives "ON"), "" when the prefix names none.
std::string province_of_call(const std::string& call);
// Province of a postal code's first letter ("K1A0B1" gives "ON"), "" when unknown.
std::string province_of_postal_code(const std::string& postal_code);

bool run_ised_import(const IsedImportOptions& options, IsedImportReport& report, std::FILE* errors);

std::string ised_summary(const IsedImportReport& report);

}  // namespace keldrun::tools
