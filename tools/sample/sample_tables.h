// SPDX-License-Identifier: MIT
// The invented-data tables of the sample generator: regions (states and provinces with their
// call areas, prefixes, cities and the ZIP or postal-code areas of each city), names with
// their frequencies, streets, remarks and white-pages phrases. Place names and the ZIP and
// postal-code areas are public geography; no person's data is in them.
#pragma once

#include <cstdint>

namespace keldrun::tools::sample {

// Which call-sign prefixes a region's stations carry.
enum class PrefixGroup {
  kUsMainland,  // K, N, W, AA to AK, KA to KZ, NA to NZ, WA to WZ (not the H, L, P series)
  kAlaska,      // AL, KL, NL, WL
  kHawaii,      // AH, KH, NH, WH
  kPuertoRico,  // KP, NP, WP
  kCanadaVeVa,  // VE and VA
  kCanadaVe,    // VE only
  kCanadaVo,    // VO
  kCanadaVy,    // VY
};

struct Region {
  const char* code;  // state or province code, two letters
  char call_digit;   // the call area of its stations
  PrefixGroup prefixes;
  uint32_t weight;     // share of the stations, in thousands of inhabitants
  const char* cities;  // "CITY:AREA,CITY:AREA AREA,...": US areas are the three first ZIP
                       // digits, Canadian ones the three first postal-code characters
};

extern const Region kRegions[];
extern const int kRegionCount;

struct WeightedName {
  const char* name;
  uint32_t weight;  // per million inhabitants
};

extern const WeightedName kCommonLastNames[];
extern const int kCommonLastNameCount;
extern const WeightedName kFrenchLastNames[];  // Quebec
extern const int kFrenchLastNameCount;
extern const WeightedName kMaleFirstNames[];
extern const int kMaleFirstNameCount;
extern const WeightedName kFemaleFirstNames[];
extern const int kFemaleFirstNameCount;
extern const WeightedName kFrenchFirstNames[];
extern const int kFrenchFirstNameCount;

// Pieces of the invented last names of the long tail.
extern const char* const kNameStarts[];
extern const int kNameStartCount;
extern const char* const kNameMiddles[];
extern const int kNameMiddleCount;
extern const char* const kNameEnds[];
extern const int kNameEndCount;

// Pieces of the invented first names and town names of the realistic mode.
extern const char* const kFirstNameStarts[];
extern const int kFirstNameStartCount;
extern const char* const kFirstNameEnds[];
extern const int kFirstNameEndCount;
extern const char* const kTownPrefixes[];  // "NEW ", "EAST ", ... or ""
extern const int kTownPrefixCount;
extern const char* const kTownSuffixes[];  // " SPRINGS", " FALLS", ... or ""
extern const int kTownSuffixCount;

extern const char* const kStreetNames[];
extern const int kStreetNameCount;
extern const char* const kStreetTypes[];
extern const int kStreetTypeCount;
extern const char* const kFrenchStreetNames[];
extern const int kFrenchStreetNameCount;

extern const char* const kRemarks[];  // texts of field 13
extern const int kRemarkCount;
extern const char* const kClubKinds[];  // "AMATEUR RADIO CLUB", ...
extern const int kClubKindCount;

extern const char* const kInterests[];  // white-pages phrases
extern const int kInterestCount;
extern const char* const kWeekdays[];
extern const int kWeekdayCount;

}  // namespace keldrun::tools::sample
