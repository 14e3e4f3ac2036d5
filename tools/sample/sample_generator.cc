// SPDX-License-Identifier: MIT
// The sample generator (see sample_generator.h): regions by population, call signs by licence
// class and region, names with a long tail of invented surnames, addresses consistent with
// city, state and ZIP or postal code, and the three dates of a licence.
#include "sample/sample_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "format/calendar.h"
#include "format/record_layout.h"
#include "format/record_line.h"

namespace keldrun::tools::sample {
namespace {

// A call sign is numbered by prefix, digit and suffix: 702 prefixes, 10 digits and 18,278 suffixes
// give 128,311,560 codes, and CallSignSet keeps one bit for each.
constexpr uint32_t kPrefixCodes = 26 + 26 * 26;      // one or two letters
constexpr uint32_t kSuffixCodes = 26 + 676 + 17576;  // one to three letters
constexpr size_t kCallSignCodes = static_cast<size_t>(kPrefixCodes) * 10 * kSuffixCodes;

// Length of the invented surname list, repeats included: names are put together at random and are
// not compared here.
constexpr size_t kTailNameCount = 60000;
// The realistic mode's lists and the offsets of their Zipf-like laws: with 20,000 surnames
// an offset of 7 gives the commonest 1/8 of the weight over ln(20007.5 / 7.5), about 1.6%.
constexpr size_t kRankedLastNameCount = 20000;
constexpr double kRankedLastNameOffset = 7.0;
constexpr size_t kRankedFirstNameCount = 1500;
constexpr double kRankedFirstNameOffset = 5.0;
// Target for towns of the table and invented ones together; add_invented_towns makes up the
// difference.
constexpr size_t kTownCount = 4000;
// Longest invented town name accepted, in characters; longer ones are thrown away and drawn again.
constexpr size_t kTownNameRoom = 20;
constexpr size_t kRecentCallCount = 512;
// postal_code steps its letter by 7 modulo 20, which repeats only after 20 units, so these 12
// units give 12 different codes in a district.
constexpr int kPostalUnitsPerDistrict = 12;
constexpr const char kPostalLetters[] = "ABCEGHJKLMNPRSTVWXYZ";  // letters postal codes use

bool is_letter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Empty pieces are dropped, so "A,,B" gives two parts and an empty text gives none. The last piece
// sets end to the text's size, which moves start past it and ends the loop.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// 32-bit FNV-1a, with the multiplication wrapping modulo 2^32. It is written out here because ZIP
// steps and postal codes depend on its value: std::hash may differ between libraries and would
// change the output files. The cast to unsigned char gives the same result where char is signed.
uint32_t text_hash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

char random_letter(SampleRandom& random) {
  return static_cast<char>('A' + random.below(26));
}

// "SAN ANTONIO" as "San Antonio", for the white-pages prose.
std::string title_case(const std::string& text) {
  std::string out = text;
  bool word_start = true;
  for (char& c : out) {
    if (is_letter(c) && !word_start) c = static_cast<char>(c - 'A' + 'a');
    // Whatever is not a letter starts a new word, so "O'FALLON" becomes "O'Fallon". The lower-case
    // range is tested too because the letter may just have been lowered.
    word_start = !(is_letter(c) || (c >= 'a' && c <= 'z'));
  }
  return out;
}

// Weights are added in table order, so the index a pick returns is also the index into `names`.
WeightedPick pick_from(const WeightedName* names, int count) {
  WeightedPick pick;
  for (int i = 0; i < count; ++i) pick.add(names[i].weight);
  return pick;
}

}  // namespace

// One bit per code, rounded up to whole 64-bit words: about 16 MB, whatever the number of
// stations.
CallSignSet::CallSignSet() : bits_((kCallSignCodes + 63) / 64, 0) {}

// Marks a call sign as taken. False means either that it was taken before or that it does not have
// the form of one or two letters, a digit and one to three letters; new_call_sign answers both by
// drawing again.
bool CallSignSet::insert(const std::string& call) {
  size_t i = 0;
  uint32_t prefix = 0;
  if (call.size() < 3 || !is_letter(call[0])) return false;
  if (is_letter(call[1])) {
    // Two-letter prefixes are numbered after the 26 single letters: "AA" is 26 and "ZZ" is 701.
    prefix = 26 + static_cast<uint32_t>(call[0] - 'A') * 26 + static_cast<uint32_t>(call[1] - 'A');
    i = 2;
  } else {
    prefix = static_cast<uint32_t>(call[0] - 'A');
    i = 1;
  }
  if (i >= call.size() || !is_digit(call[i])) return false;
  uint32_t digit = static_cast<uint32_t>(call[i] - '0');
  std::string_view suffix = std::string_view(call).substr(i + 1);
  if (suffix.empty() || suffix.size() > 3) return false;
  uint32_t code = 0;
  for (char c : suffix) {
    if (!is_letter(c)) return false;
    code = code * 26 + static_cast<uint32_t>(c - 'A');
  }
  // Suffixes of different lengths need separate ranges, or "A", "AA" and "AAA" would all be code
  // 0. With the two additions they become 0, 26 and 702.
  if (suffix.size() >= 2) code += 26;
  if (suffix.size() == 3) code += 676;
  // For "B2CD" the prefix is 1, the digit 2 and the suffix 2 * 26 + 3 + 26 = 81, so the index is
  // 12 * 18278 + 81 = 219417: word 3428, bit 25.
  size_t index = (static_cast<size_t>(prefix) * 10 + digit) * kSuffixCodes + code;
  uint64_t mask = uint64_t{1} << (index % 64);
  if (bits_[index / 64] & mask) return false;
  bits_[index / 64] |= mask;
  return true;
}

// Leaves the whole of `year` open for past dates, so the output does not depend on the day it is
// run.
SampleGenerator::SampleGenerator(uint64_t seed, int year)
    : SampleGenerator(seed, year, format::days_in_door_year(year)) {}

// Builds the tables that next() draws from. The clamp keeps the last day at 1 or more, so that a
// range of days starting at 1 is not empty. The lists below use the tables, text_hash or
// generators with fixed seeds and leave random_ untouched, so the first station starts at the
// beginning of the seed's sequence.
SampleGenerator::SampleGenerator(uint64_t seed, int year, int last_past_day, bool realistic)
    : random_(seed),
      year_(year),
      last_past_day_(std::clamp(last_past_day, 1, format::days_in_door_year(year))),
      realistic_(realistic) {
  // ZIP codes: each city takes the next free codes of its three-digit area, so that a ZIP
  // code belongs to one city only, also where two cities share an area.
  std::map<std::string, int> next_zip_of_area;
  for (int r = 0; r < kRegionCount; ++r) {
    const Region& region = kRegions[r];
    RegionCities entry;
    entry.region = &region;
    entry.canadian =
        region.prefixes == PrefixGroup::kCanadaVeVa || region.prefixes == PrefixGroup::kCanadaVe ||
        region.prefixes == PrefixGroup::kCanadaVo || region.prefixes == PrefixGroup::kCanadaVy;
    std::vector<std::string> cities = split(region.cities, ',');
    for (size_t k = 0; k < cities.size(); ++k) {
      // A city entry reads NAME:AREA AREA, with the areas separated by spaces.
      size_t colon = cities[k].find(':');
      City city;
      city.name = cities[k].substr(0, colon);
      std::vector<std::string> areas = split(cities[k].substr(colon + 1), ' ');
      if (entry.canadian) {
        // Canadian areas stay as postal districts; postal_code completes them for each station.
        city.areas = areas;
      } else {
        // ZIP codes taken per area: 8 for a region's first city, 5 for the second and third, 3 for
        // the rest.
        int count = k == 0 ? 8 : (k < 3 ? 5 : 3);
        for (const std::string& area : areas) {
          int& next = next_zip_of_area[area];
          for (int z = 0; z < count && next < 99; ++z) {
            // The step is 1 to 3 and stays the same for one city and area, so a city with step 2
            // in a fresh area gets 02, 04, 06 and so on. The gaps vary without using a random
            // number.
            next += 1 + static_cast<int>(text_hash(city.name + area) % 3);
            // From 98 a step of 3 leads to 101, which two digits cannot hold. The counter stays
            // above 99, and the tests for `next < 99` here and in add_invented_towns then take the
            // area as full.
            if (next > 99) break;
            char zip[24];
            std::snprintf(zip, sizeof zip, "%s%02d", area.c_str(), next);
            city.areas.push_back(zip);
          }
        }
      }
      // The pick and the city list must grow together, since next() uses the picked index on
      // cities. In a region of four cities the weights are 6, 3, 3 and 2, so the first one gets 6
      // of 14 stations.
      entry.pick.add(k == 0 ? 6 : (k < 3 ? 3 : 2));
      entry.cities.push_back(std::move(city));
    }
    // regions_, region_full_ and region_pick_ share one index, so a region must be added to the
    // three together.
    regions_.push_back(std::move(entry));
    region_full_.push_back(false);
    region_pick_.add(region.weight);
  }
  // Runs after the loop, when the cities of the table have taken their ZIP codes; the towns get
  // what is left in the counters.
  if (realistic_) add_invented_towns(next_zip_of_area);
  common_last_ = pick_from(kCommonLastNames, kCommonLastNameCount);
  french_last_ = pick_from(kFrenchLastNames, kFrenchLastNameCount);
  male_first_ = pick_from(kMaleFirstNames, kMaleFirstNameCount);
  female_first_ = pick_from(kFemaleFirstNames, kFemaleFirstNameCount);
  french_first_ = pick_from(kFrenchFirstNames, kFrenchFirstNameCount);
  // The long tail of rarer surnames is the same for every seed.
  SampleRandom names(0x4b454c4452554eull);
  tail_last_names_.reserve(kTailNameCount);
  for (size_t i = 0; i < kTailNameCount; ++i) {
    std::string name = kNameStarts[names.below(kNameStartCount)];
    // Three names in ten get a middle part.
    if (names.per_mille(300)) name += kNameMiddles[names.below(kNameMiddleCount)];
    name += kNameEnds[names.below(kNameEndCount)];
    tail_last_names_.push_back(std::move(name));
  }
  recent_calls_.reserve(kRecentCallCount);
  // Must follow the tail list, from which the ranked surnames are filled up.
  if (realistic_) add_realistic_tables();
}

namespace {

// Names of a table in order of falling weight (the table order among equals).
std::vector<const WeightedName*> by_falling_weight(const WeightedName* names, int count) {
  std::vector<const WeightedName*> ranked;
  for (int i = 0; i < count; ++i) ranked.push_back(&names[i]);
  std::stable_sort(ranked.begin(), ranked.end(), [](const WeightedName* a, const WeightedName* b) {
    return a->weight > b->weight;
  });
  return ranked;
}

// Zipf-like weights: rank r (from 1) weighs 1 / (r + offset).
WeightedPick zipf_pick(size_t count, double offset) {
  WeightedPick pick;
  for (size_t r = 1; r <= count; ++r) {
    pick.add(static_cast<uint32_t>(1e9 / (static_cast<double>(r) + offset)));
  }
  return pick;
}

}  // namespace

// Fills the ranked lists of realistic mode. The tables' own weights only decide the order; how
// often a name is drawn then follows from its rank alone, through zipf_pick.
void SampleGenerator::add_realistic_tables() {
  // Surnames: the common table, the French one, then distinct invented ones. The lists are
  // the same for every seed; only the draws depend on it.
  std::set<std::string> seen;
  // A repeated name keeps its first, more frequent rank, and names beyond the list's size are
  // ignored.
  auto add_last = [&](const std::string& name) {
    if (ranked_last_names_.size() < kRankedLastNameCount && seen.insert(name).second) {
      ranked_last_names_.push_back(name);
    }
  };
  for (const WeightedName* name : by_falling_weight(kCommonLastNames, kCommonLastNameCount)) {
    add_last(name->name);
  }
  for (const WeightedName* name : by_falling_weight(kFrenchLastNames, kFrenchLastNameCount)) {
    add_last(name->name);
  }
  for (const std::string& name : tail_last_names_) add_last(name);
  // This one generator serves both the surnames below and the invented first names further down,
  // so a change in the number of surnames drawn here also changes those first names.
  SampleRandom names(0x5a4950464c4157ull);
  // Runs only when the tables and the tail gave too few distinct names. Two middle parts make new
  // combinations likely; the loop ends only when the list is full, so the name parts must yield
  // enough of them.
  while (ranked_last_names_.size() < kRankedLastNameCount) {
    std::string name = kNameStarts[names.below(kNameStartCount)];
    name += kNameMiddles[names.below(kNameMiddleCount)];
    name += kNameMiddles[names.below(kNameMiddleCount)];
    name += kNameEnds[names.below(kNameEndCount)];
    add_last(name);
  }
  ranked_last_pick_ = zipf_pick(ranked_last_names_.size(), kRankedLastNameOffset);

  // First names: men's and women's names by their weight (women are about one in seven of
  // the licensees), the French ones, then distinct invented ones.
  struct Ranked {
    const char* name;
    double weight;
    bool female;
  };
  std::vector<Ranked> known;
  for (int i = 0; i < kMaleFirstNameCount; ++i) {
    known.push_back(
        {kMaleFirstNames[i].name, static_cast<double>(kMaleFirstNames[i].weight), false});
  }
  for (int i = 0; i < kFemaleFirstNameCount; ++i) {
    // Scales women's weights to the 14 in 100 that first_name uses outside realistic mode: a
    // woman's name of weight 86 ranks level with a man's of weight 14.
    known.push_back({kFemaleFirstNames[i].name, kFemaleFirstNames[i].weight * (14.0 / 86.0), true});
  }
  std::stable_sort(known.begin(), known.end(),
                   [](const Ranked& a, const Ranked& b) { return a.weight > b.weight; });
  // Emptied so that a name already used as a surname can also be a first name.
  seen.clear();
  // The name and its female mark go into two lists with one index. A name found in both tables
  // keeps the mark of its higher rank.
  auto add_first = [&](const std::string& name, bool female) {
    if (ranked_first_names_.size() < kRankedFirstNameCount && seen.insert(name).second) {
      ranked_first_names_.push_back(name);
      ranked_first_female_.push_back(female);
    }
  };
  for (const Ranked& name : known) add_first(name.name, name.female);
  for (const WeightedName* name : by_falling_weight(kFrenchFirstNames, kFrenchFirstNameCount)) {
    add_first(name->name, false);
  }
  while (ranked_first_names_.size() < kRankedFirstNameCount) {
    std::string name = kFirstNameStarts[names.below(kFirstNameStartCount)];
    if (names.per_mille(400)) name += kNameMiddles[names.below(kNameMiddleCount)];
    name += kFirstNameEnds[names.below(kFirstNameEndCount)];
    // The argument is evaluated before add_first can refuse a repeat, so a refused name uses up
    // this draw too.
    add_first(name, names.per_mille(300));
  }
  ranked_first_pick_ = zipf_pick(ranked_first_names_.size(), kRankedFirstNameOffset);
}

// Adds towns to the US regions and their picks. It shares the constructor's ZIP counters, so an
// invented town cannot get a code that a city already has.
void SampleGenerator::add_invented_towns(std::map<std::string, int>& next_zip_of_area) {
  // The US regions share the towns in proportion to their weight; each town has one ZIP
  // code of its own, the next free one of one of the region's areas. A region whose areas
  // are used up gets no more towns.
  size_t existing = 0;
  uint64_t us_weight = 0;
  for (const RegionCities& region : regions_) {
    existing += region.cities.size();
    if (!region.canadian) us_weight += region.region->weight;
  }
  // Zero when the table already holds enough cities; the subtraction would otherwise wrap round,
  // as size_t has no negative values.
  const size_t invented = kTownCount > existing ? kTownCount - existing : 0;
  // A fixed seed of its own: the towns are the same for every seed of the generator.
  SampleRandom towns(0x544f574e53ull);
  for (RegionCities& region : regions_) {
    if (region.canadian) continue;
    std::vector<std::string> areas;
    std::set<std::string> names;
    for (const City& city : region.cities) {
      names.insert(city.name);
      // The area is the first three digits of the city's first ZIP code. An area shared by two
      // cities is listed twice and so gets two turns in the rotation below.
      if (!city.areas.empty()) areas.push_back(city.areas.front().substr(0, 3));
    }
    if (areas.empty()) continue;
    // The added 0.5 rounds to the nearest whole town: with 3,000 to share, a region with a
    // twentieth of the US weight wants 150. Regions are rounded separately, so the sum may differ
    // slightly from the target.
    size_t want = static_cast<size_t>(static_cast<double>(invented) * region.region->weight /
                                          static_cast<double>(us_weight) +
                                      0.5);
    // Only an accepted town advances t, while each attempt counts in tries. The limit of 50
    // attempts per wanted town ends the loop when the name parts give too few new or short enough
    // names.
    for (size_t t = 0, tries = 0; t < want && tries < 50 * want; ++tries) {
      std::string name = kTownPrefixes[towns.below(kTownPrefixCount)];
      name += kNameStarts[towns.below(kNameStartCount)];
      name += kNameEnds[towns.below(kNameEndCount)];
      name += kTownSuffixes[towns.below(kTownSuffixCount)];
      // Names are distinct within the region, its table cities included; another region may have a
      // town of the same name.
      if (name.size() > kTownNameRoom || !names.insert(name).second) continue;
      // The next area in turn that has a free code.
      const std::string* area = nullptr;
      for (size_t k = 0; k < areas.size() && area == nullptr; ++k) {
        // With three areas and t = 4 the order tried is 1, 2, 0, which spreads the towns evenly
        // until areas fill up.
        const std::string& candidate = areas[(t + k) % areas.size()];
        if (next_zip_of_area[candidate] < 99) area = &candidate;
      }
      if (area == nullptr) break;
      int& next = next_zip_of_area[*area];
      // The area was below 99, so the code is at most 99 and fits two digits. Towns take
      // consecutive codes, without the steps used for cities.
      ++next;
      char zip[24];
      std::snprintf(zip, sizeof zip, "%s%02d", area->c_str(), next);
      City town;
      town.name = name;
      town.areas.push_back(zip);
      region.cities.push_back(std::move(town));
      // Weight 1, against 2 to 6 for a city of the table. It must be added together with the town
      // to keep pick and cities aligned.
      region.pick.add(1);
      ++t;
    }
  }
}

// Walks down the weights, which add up to the 990 passed to below; a changed weight needs that
// number changed too. A point of 300 loses 200, then 40, and the remaining 60 is under 250, giving
// 'G'.
char SampleGenerator::us_class() {
  static const uint32_t kWeights[] = {200, 40, 250, 460, 30, 10};
  static const char kCodes[] = {'E', 'A', 'G', 'T', 'P', 'N'};
  uint32_t point = random_.below(990);
  for (size_t i = 0; i < 6; ++i) {
    if (point < kWeights[i]) return kCodes[i];
    point -= kWeights[i];
  }
  return 'T';
}

// 36% 'A', 36% 'H' and 28% 'B'.
char SampleGenerator::canadian_class() {
  uint32_t point = random_.below(100);
  if (point < 36) return 'A';
  if (point < 72) return 'H';
  return 'B';
}

// Draws one call sign of the region without checking whether it is taken; new_call_sign does that.
// Only the US mainland obeys the shape's prefix length. The other groups have two-letter prefixes,
// so a 1x3 shape in Alaska comes out as 2x3.
std::string SampleGenerator::call_with_shape(const RegionCities& region, CallShape shape) {
  static const char* const kAlaska[] = {"AL", "KL", "NL", "WL"};
  static const char* const kHawaii[] = {"AH", "KH", "NH", "WH"};
  static const char* const kPuertoRico[] = {"KP", "NP", "WP"};
  int prefix_letters =
      (shape == CallShape::k1x1 || shape == CallShape::k1x2 || shape == CallShape::k1x3) ? 1 : 2;
  int suffix_letters = 1;
  if (shape == CallShape::k1x2 || shape == CallShape::k2x2) suffix_letters = 2;
  if (shape == CallShape::k1x3 || shape == CallShape::k2x3) suffix_letters = 3;
  std::string call;
  switch (region.region->prefixes) {
    case PrefixGroup::kUsMainland: {
      // Repeated letters serve as weights: K and W 4 in 11 each, N 3 in 11. The list has no
      // terminating zero, so sizeof is the number of letters.
      static const char kFirst[] = {'K', 'K', 'K', 'K', 'N', 'N', 'N', 'W', 'W', 'W', 'W'};
      if (prefix_letters == 1) {
        call += kFirst[random_.below(sizeof kFirst)];
      } else if (suffix_letters < 3 && random_.per_mille(450)) {
        // The A series, AA to AK; AH belongs to the Pacific and AL to Alaska.
        static const char kSecond[] = "ABCDEFGIJK";
        call += 'A';
        call += kSecond[random_.below(10)];
      } else {
        static const char kSecond[] = "ABCDEFGIJKMNOQRSTUVWXYZ";  // not H, L, P
        call += kFirst[random_.below(sizeof kFirst)];
        call += kSecond[random_.below(23)];
      }
      break;
    }
    case PrefixGroup::kAlaska:
      call = kAlaska[random_.below(4)];
      break;
    case PrefixGroup::kHawaii:
      call = kHawaii[random_.below(4)];
      break;
    case PrefixGroup::kPuertoRico:
      call = kPuertoRico[random_.below(3)];
      break;
    case PrefixGroup::kCanadaVeVa:
      call = random_.per_mille(650) ? "VE" : "VA";
      break;
    case PrefixGroup::kCanadaVe:
      call = "VE";
      break;
    case PrefixGroup::kCanadaVo:
      call = "VO";
      break;
    case PrefixGroup::kCanadaVy:
      call = "VY";
      break;
  }
  call += region.region->call_digit;
  for (int i = 0; i < suffix_letters; ++i) call += random_letter(random_);
  return call;
}

// Finds an unused call sign and marks it as taken at once, so a station's call and a former call
// can never be the same. Empty when it gives up.
std::string SampleGenerator::new_call_sign(const RegionCities& region, char class_code,
                                           bool for_old_call) {
  CallShape shape = CallShape::k2x3;
  uint32_t point = random_.below(1000);
  if (region.canadian) {
    // Canadian shapes do not depend on the class: 74% 2x3, 25.5% 2x2 and 0.5% 2x1.
    shape = point < 740 ? CallShape::k2x3 : (point < 995 ? CallShape::k2x2 : CallShape::k2x1);
  } else if (for_old_call) {
    shape = point < 700 ? CallShape::k2x3 : CallShape::k1x3;
  } else {
    switch (class_code) {
      case 'E':
        // The limits are cumulative: 30% 1x2, 8% 2x1, 32% 2x2, 15% 1x3 and 15% 2x3.
        shape = point < 300   ? CallShape::k1x2
                : point < 380 ? CallShape::k2x1
                : point < 700 ? CallShape::k2x2
                : point < 850 ? CallShape::k1x3
                              : CallShape::k2x3;
        break;
      case 'A':
        shape = point < 550 ? CallShape::k2x2 : (point < 800 ? CallShape::k1x3 : CallShape::k2x3);
        break;
      case 'G':
        shape = point < 500 ? CallShape::k1x3 : CallShape::k2x3;
        break;
      case 'C':
        shape = point < 2     ? CallShape::k1x1  // special-event stations
                : point < 400 ? CallShape::k1x3
                : point < 800 ? CallShape::k2x3
                : point < 920 ? CallShape::k1x2
                              : CallShape::k2x2;
        break;
      default:
        shape = point < 900 ? CallShape::k2x3 : CallShape::k1x3;
        break;
    }
  }
  // A shape whose calls run short in a call area falls back to the roomy 2x3 series.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (attempt == 40) shape = CallShape::k2x3;
    std::string call = call_with_shape(region, shape);
    if (calls_.insert(call)) return call;
  }
  return "";  // the region's call signs have run out
}

// Outside realistic mode, 65% of Quebec's stations take a French surname; of the others 30% take a
// common one and the rest one from the tail. Realistic mode uses its ranked list in every region.
std::string SampleGenerator::last_name(const RegionCities& region) {
  if (realistic_) return ranked_last_names_[ranked_last_pick_.pick(random_)];
  if (std::string_view(region.region->code) == "QC" && random_.per_mille(650)) {
    return kFrenchLastNames[french_last_.pick(random_)].name;
  }
  if (random_.per_mille(300)) return kCommonLastNames[common_last_.pick(random_)].name;
  // Rarer names: the first of the tail are met more often than the last.
  size_t index =
      static_cast<size_t>(static_cast<double>(kTailNameCount) * std::pow(random_.unit(), 1.5));
  // The power 1.5 pulls draws to the front: 0.5 gives index 21213 of 60000, so half of them fall
  // in the first 35% of the list. The limit keeps the index inside the list should the product
  // reach its length.
  if (index >= kTailNameCount) index = kTailNameCount - 1;
  return tail_last_names_[index];
}

// `female` must point to a bool. It is cleared first because the branches for French and men's
// names do not set it.
std::string SampleGenerator::first_name(const RegionCities& region, bool* female) {
  *female = false;
  if (realistic_) {
    size_t rank = ranked_first_pick_.pick(random_);
    *female = ranked_first_female_[rank];
    return ranked_first_names_[rank];
  }
  if (std::string_view(region.region->code) == "QC" && random_.per_mille(650)) {
    return kFrenchFirstNames[french_first_.pick(random_)].name;
  }
  if (random_.per_mille(140)) {
    *female = true;
    return kFemaleFirstNames[female_first_.pick(random_)].name;
  }
  return kMaleFirstNames[male_first_.pick(random_)].name;
}

// One address in 25 is a post office box; the others are a number and a street, sometimes with a
// direction or an apartment.
std::string SampleGenerator::street(const RegionCities& region) {
  if (random_.per_mille(40)) return "PO BOX " + std::to_string(random_.between(1, 9999));
  static const int kNumberLimits[] = {9, 99, 999, 9999, 29999};
  static const uint32_t kNumberWeights[] = {8, 25, 35, 27, 5};
  uint32_t point = random_.below(100);
  int limit = 99;
  // The weights add up to 100, so a limit is always found. A point of 40 loses 8, then 25, and the
  // remaining 7 is under 35: numbers up to 999.
  for (int i = 0; i < 5; ++i) {
    if (point < kNumberWeights[i]) {
      limit = kNumberLimits[i];
      break;
    }
    point -= kNumberWeights[i];
  }
  std::string text = std::to_string(random_.between(1, limit)) + " ";
  if (std::string_view(region.region->code) == "QC" && random_.per_mille(600)) {
    // French street names are used as they stand, without a direction, type or apartment.
    return text + kFrenchStreetNames[random_.below(kFrenchStreetNameCount)];
  }
  if (random_.per_mille(120)) {
    static const char* const kDirections[] = {"N ", "S ", "E ", "W "};
    text += kDirections[random_.below(4)];
  }
  text += kStreetNames[random_.below(kStreetNameCount)];
  text += " ";
  text += kStreetTypes[random_.below(kStreetTypeCount)];
  if (random_.per_mille(50)) text += " APT " + std::to_string(random_.between(1, 40));
  return text;
}

std::string SampleGenerator::postal_code(const std::string& district) {
  // A district holds a fixed handful of local delivery units, so that one postal code is
  // shared by several stations.
  uint32_t h = text_hash(district);
  // This is the only random choice; the rest comes from the district's hash, so a district has the
  // same codes for every seed.
  uint32_t k = random_.below(kPostalUnitsPerDistrict);
  std::string code = district;
  // With h = 1234 and k = 2 the three characters are (1234 + 6) % 10 = 0, letter (123 + 14) % 20 =
  // 17, which is X, and (6 + 18) % 10 = 4: "0X4" after the district.
  code += static_cast<char>('0' + (h + 3 * k) % 10);
  code += kPostalLetters[(h / 10 + 7 * k) % 20];
  code += static_cast<char>('0' + (h / 200 + 9 * k) % 10);
  return code;
}

// Interest, weekday and wording are drawn before the switch, so a wording without the weekday uses
// up that number too. `licensed_year` appears in one wording only.
std::string SampleGenerator::white_pages_text(const std::string& first, const std::string& city,
                                              int licensed_year) {
  std::string name = title_case(first);
  std::string place = title_case(city);
  std::string interest = kInterests[random_.below(kInterestCount)];
  std::string day = kWeekdays[random_.below(kWeekdayCount)];
  switch (random_.below(4)) {
    case 0:
      return name + " checks in on the " + place + " net " + day + " evenings; likes " + interest +
             ".";
    case 1:
      return "On the air since " + std::to_string(licensed_year) + ". Interests: " + interest +
             ". QSL cards welcome.";
    case 2:
      return "Ask " + name + " about " + interest + ". Often on the local repeater.";
    default: {
      std::string other = kInterests[random_.below(kInterestCount)];
      // The same interest drawn twice would read "x and x", so this wording names it once and
      // leaves out the year.
      if (other == interest) return "Member of the board; " + interest + ".";
      return "Member of the board since " + std::to_string(year_ - random_.between(0, 20)) + "; " +
             interest + " and " + other + ".";
    }
  }
}

// Makes one station: its record, sometimes a cross-reference from a former call, sometimes a
// white-pages line. Everything is drawn from one sequence, so adding, removing or moving a draw
// changes the stations that follow for a given seed.
SampleStation SampleGenerator::next() {
  // A region whose call signs have run out (the Canadian call areas hold a few ten
  // thousand each) gives its share to the others.
  size_t region_index = region_pick_.pick(random_);
  while (region_full_[region_index]) region_index = region_pick_.pick(random_);
  const RegionCities& region = regions_[region_index];
  bool club = random_.per_mille(12);
  char class_code = club ? 'C' : (region.canadian ? canadian_class() : us_class());
  std::string call = new_call_sign(region, class_code, false);
  if (call.empty()) {
    region_full_[region_index] = true;
    // Starts over with a fresh region. Each nested call follows one more region being marked full,
    // so the depth cannot exceed the number of regions.
    return next();
  }
  const City& city = region.cities[region.pick.pick(random_)];
  // A complete ZIP code in the US, a postal district in Canada.
  const std::string& area = city.areas[random_.below(static_cast<uint32_t>(city.areas.size()))];

  std::string last, first, initial;
  bool female = false;
  if (club) {
    last = city.name + " " + kClubKinds[random_.below(kClubKindCount)];
    // A record's last name holds at most 40 characters, and a club's name goes there. Its first
    // name and initial stay empty.
    if (last.size() > 40) last = city.name + " ARC";
  } else {
    last = last_name(region);
    first = first_name(region, &female);
    if (random_.per_mille(780)) {
      static const char kInitials[] = "AAABCDEEFGHJJJJKLLLMMMMNPRRRSTW";
      // Repeated letters are weights, and the 1 taken off sizeof leaves out the terminating zero.
      initial = kInitials[random_.below(sizeof kInitials - 1)];
    }
  }

  // The licence: first granted, last renewed or changed, expiring ten years after that.
  double u = random_.unit();
  // The power 1.7 favours recent licences: 0.5 gives 17 years ago, while values near 1 reach back
  // about 55.
  int licensed = year_ - static_cast<int>(56.0 * std::pow(u, 1.7));
  // Neither past date may lie after the last day allowed in the current year (today, when
  // the dates are made for this year).
  auto last_day_of = [this](int year) {
    return year == year_ ? last_past_day_ : format::days_in_door_year(year);
  };
  int licensed_day = random_.between(1, last_day_of(licensed));
  // Either way the last action lies within year_ - 9 to year_, so no licence expires before the
  // year after year_. For 2024, one granted in 2001 is given an action from 2015 to 2024, one
  // granted in 2020 an action from 2020 to 2024.
  int action =
      year_ - licensed >= 10 ? year_ - random_.between(0, 9) : random_.between(licensed, year_);
  // An action in the year of the grant may not come before the grant itself.
  int action_day = action == licensed ? random_.between(licensed_day, last_day_of(action))
                                      : random_.between(1, last_day_of(action));
  int expires = action + 10;
  // An action on day 366 expires on day 365, as the year ten years after a leap year is not one.
  int expires_day = std::min(action_day, format::days_in_door_year(expires));

  SampleStation station;
  std::array<std::string, format::kFieldCount> field;
  // These refer to elements of `field`, so assigning to them fills in the record; left alone they
  // stay empty.
  std::string& call_history = field[format::kFieldCallHistory];
  std::string& remarks = field[format::kFieldRemarks];
  // At most five characters leaves out the 2x3 calls. Such US stations have a former call in 6% of
  // cases, other stations that are not clubs in 0.4%.
  bool vanity = call.size() <= 5 && !club && !region.canadian;
  if (!club && random_.per_mille(vanity ? 60 : 4)) {
    // A former call is newly reserved and gets no record of its own, and the reference leads to a
    // call with one. So no reference names itself or leads to another reference.
    std::string old_call = new_call_sign(region, class_code, true);
    // Without a free call the station simply has no former call; the region is not marked full
    // here.
    if (!old_call.empty()) {
      call_history = "EX " + old_call;
      station.cross_reference_line = format::cross_reference_line(old_call, call);
    }
  }
  if (club) {
    if (!recent_calls_.empty()) {
      // The trustee is one of the last 512 stations that are not clubs, so its record stands
      // earlier in the output. A club that comes before any such station gets the plain remark.
      remarks =
          "TRUSTEE " + recent_calls_[random_.below(static_cast<uint32_t>(recent_calls_.size()))];
    } else {
      remarks = "CLUB STATION";
    }
  } else if (random_.per_mille(60)) {
    remarks = kRemarks[random_.below(kRemarkCount)];
  }
  if (random_.per_mille(200)) field[format::kFieldSource] = "SAMPLE DATA";

  // The postal code takes its random numbers before the street does.
  field[format::kFieldZip] = region.canadian ? postal_code(area) : area;
  field[format::kFieldCallSign] = call;
  field[format::kFieldClass] = class_code;
  field[format::kFieldLastName] = last;
  field[format::kFieldFirstName] = first;
  field[format::kFieldInitial] = initial;
  field[format::kFieldStreet] = street(region);
  field[format::kFieldCity] = city.name;
  field[format::kFieldState] = region.region->code;
  field[format::kFieldLicensed] = format::date_code(licensed, licensed_day);
  field[format::kFieldExpires] = format::date_code(expires, expires_day);
  field[format::kFieldLastAction] = format::date_code(action, action_day);
  station.record_line = format::join_record_fields(field);

  // Half of the clubs and a quarter of the other stations get a line.
  if (random_.per_mille(club ? 500 : 250)) {
    std::string text = club ? "Club station of " + title_case(city.name) + "; meets " +
                                  kWeekdays[random_.below(kWeekdayCount)] +
                                  " evenings, visitors welcome."
                            : white_pages_text(first, city.name, licensed);
    station.white_pages_line = call + "|" + text;
  }
  if (!club) {
    if (recent_calls_.size() < kRecentCallCount) {
      recent_calls_.push_back(call);
    } else {
      // Once 512 calls are held, the oldest is overwritten and the position moves on, returning to
      // 0 after 511.
      recent_calls_[recent_next_] = call;
      recent_next_ = (recent_next_ + 1) % kRecentCallCount;
    }
  }
  return station;
}

}  // namespace keldrun::tools::sample
