// SPDX-License-Identifier: MIT
// The sample generator: invented directory records, one station at a time, with the
// occasional cross-reference line (a changed call sign pointing to the new one) and a
// white-pages line for a share of the stations. The same seed and year always give the
// same sequence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sample/sample_random.h"
#include "sample/sample_tables.h"

namespace keldrun::tools::sample {

// One generated station.
struct SampleStation {
  std::string record_line;           // the fifteen fields, no line end
  std::string cross_reference_line;  // "OLD|:|NEW", or empty
  std::string white_pages_line;      // "CALL|text", or empty
};

// The call-sign shapes, as letters (L) and digit (D).
enum class CallShape { k1x1, k1x2, k1x3, k2x1, k2x2, k2x3 };

// The set of call signs handed out so far: one bit for every call sign the door accepts.
class CallSignSet {
 public:
  CallSignSet();
  // Marks the compact call sign; false when it was marked before (or is not a call sign).
  bool insert(const std::string& call);

 private:
  std::vector<uint64_t> bits_;
};

class SampleGenerator {
 public:
  // `year` is the current year the dates are made for: fields 10 and 12 (licensed, last
  // action) lie in it or before, on day `last_past_day` of it at the latest; field 11
  // (expiry) after it. Without `last_past_day`, the past dates may reach the end of the year.
  // `realistic` draws names and towns with the frequencies of a national directory (see
  // RealisticNames) instead of the small skewed tables.
  SampleGenerator(uint64_t seed, int year, int last_past_day, bool realistic = false);
  SampleGenerator(uint64_t seed, int year);

  SampleStation next();

 private:
  struct City {
    std::string name;
    std::vector<std::string> areas;  // ZIP codes (US) or postal-code districts (Canada)
  };
  struct RegionCities {
    const Region* region;
    bool canadian;
    std::vector<City> cities;
    WeightedPick pick;  // larger cities first in the table, and more likely
  };

  // A call sign not handed out before, or "" when the region has none left.
  std::string new_call_sign(const RegionCities& region, char class_code, bool for_old_call);
  std::string call_with_shape(const RegionCities& region, CallShape shape);
  char us_class();
  char canadian_class();
  std::string last_name(const RegionCities& region);
  std::string first_name(const RegionCities& region, bool* female);
  std::string street(const RegionCities& region);
  std::string postal_code(const std::string& district);
  void add_realistic_tables();
  void add_invented_towns(std::map<std::string, int>& next_zip_of_area);
  std::string white_pages_text(const std::string& first, const std::string& city,
                               int licensed_year);

  SampleRandom random_;
  int year_;
  int last_past_day_;
  CallSignSet calls_;
  std::vector<RegionCities> regions_;
  WeightedPick region_pick_;
  std::vector<bool> region_full_;
  WeightedPick common_last_;
  WeightedPick french_last_;
  WeightedPick male_first_;
  WeightedPick female_first_;
  WeightedPick french_first_;
  std::vector<std::string> tail_last_names_;
  // The realistic mode: about 20,000 surnames and 1,500 first names, each list ranked with
  // a Zipf-like law (weight 1 / (rank + offset)), so that the commonest surname is near
  // 1.6% of the people; invented towns bring the places to about 4,000.
  bool realistic_ = false;
  std::vector<std::string> ranked_last_names_;
  std::vector<std::string> ranked_first_names_;
  std::vector<bool> ranked_first_female_;
  WeightedPick ranked_last_pick_;
  WeightedPick ranked_first_pick_;
  std::vector<std::string> recent_calls_;  // individuals, for club trustees
  size_t recent_next_ = 0;
};

}  // namespace keldrun::tools::sample
