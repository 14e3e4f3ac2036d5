// SPDX-License-Identifier: MIT
// The columns of the US dump's HD.dat, EN.dat and AM.dat rows: the names of those the importer
// reads, and what each column may hold, in their current layouts (59, 30 and 18 fields; the
// older layouts are the first columns of these): the published width of every column, which
// ones are identifiers, codes and dates and must read as such, and which hold free text (names,
// street, city, the certifier's title). The repair of a row with a stray "|"
// (stray_separator.h) judges its candidates against these.
#pragma once

#include <cstddef>
#include <vector>

#include "import/stray_separator.h"

namespace keldrun::tools {

// The columns the importer reads, by their place in a row (from 0). The first five are the
// same in all three types.
enum UlsColumn : std::size_t {
  kUlsSystemIdentifier = 1,  // the unique system identifier that ties a licence's rows
  kUlsCallSign = 4,
};
enum UlsHeaderColumn : std::size_t {
  kHeaderLicenceStatus = 5,
  kHeaderRadioService = 6,
  kHeaderGrantDate = 7,
  kHeaderExpiredDate = 8,
  kHeaderEffectiveDate = 42,
  kHeaderLastActionDate = 43,
};
enum UlsEntityColumn : std::size_t {
  kEntityType = 5,  // "L" for the licensee's own row
  kEntityName = 7,
  kEntityFirstName = 8,
  kEntityMiddleInitial = 9,
  kEntityLastName = 10,
  kEntitySuffix = 11,
  kEntityStreet = 15,
  kEntityCity = 16,
  kEntityState = 17,
  kEntityZipCode = 18,
  kEntityPoBox = 19,
  kEntityApplicantType = 23,  // "B" for an amateur club
};
enum UlsAmateurColumn : std::size_t {
  kAmateurOperatorClass = 5,
  kAmateurTrusteeCallSign = 8,
  kAmateurPreviousCallSign = 15,
};

const std::vector<ColumnRule>& uls_header_columns();
const std::vector<ColumnRule>& uls_entity_columns();
const std::vector<ColumnRule>& uls_amateur_columns();

}  // namespace keldrun::tools
