// SPDX-License-Identifier: MIT
// keldrun-admin sample on a large sample: the shape and distribution of what it writes
// (call signs of every shape and prefix, unique and normalising; addresses consistent with
// state and ZIP or postal code; dates; a name group large enough for the skip-ahead;
// cross-references to existing records; white-pages lines), determinism for a seed, and
// the usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "door_fixture.h"
#include "records/call_sign.h"
#include "split_text.h"

namespace keldrun::testing {
namespace {

// A final newline leaves one empty last piece, which is dropped. Only that one goes, so a blank
// line elsewhere in the file stays in the result and fails the 15-field check of the first
// LargeSample test.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines = split_text(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// One large sample shared by the distribution tests: generating it is the slow part.
class LargeSample : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, so the members are static and
  // all the tests read the same strings; none may change them. The fixed year 2026 is what the
  // expiry check against 26 relies on.
  static void SetUpTestSuite() {
    door_ = new DoorFixture();
    RunResult run =
        door_->admin({"sample", "--records", "1000000", "--seed", "7", "--year", "2026", "big"});
    ASSERT_EQ(run.status, 0) << run.err;
    records_ = new std::string(door_->read_file("big/records.txt"));
    white_pages_ = new std::string(door_->read_file("big/whitepages.txt"));
  }
  // The strings are copies made in setup. Deleting a null pointer does nothing, so this also works
  // when setup stopped at its assertion.
  static void TearDownTestSuite() {
    delete records_;
    delete white_pages_;
    delete door_;
  }
  static DoorFixture* door_;
  static std::string* records_;
  static std::string* white_pages_;
};
DoorFixture* LargeSample::door_ = nullptr;
std::string* LargeSample::records_ = nullptr;
std::string* LargeSample::white_pages_ = nullptr;

const std::set<std::string> kCanadianProvinces = {"NL", "NS", "PE", "NB", "QC", "ON", "MB",
                                                  "SK", "AB", "BC", "YT", "NT", "NU"};

TEST_F(LargeSample, EveryLineIsARecordOrCrossReferenceThatFitsTheDatabase) {
  ASSERT_FALSE(records_->empty());
  ASSERT_EQ(records_->back(), '\n');
  size_t records = 0, cross_references = 0;
  for (const std::string& line : lines_of(*records_)) {
    // The line end is already gone here: 253 characters pass, which make 255 bytes once CR LF is
    // added.
    ASSERT_LT(line.size(), 254u) << line;
    // Both bounds matter: a byte from 0x80 up is negative where char is signed and fails the
    // first, or is above 126 where it is unsigned and fails the second.
    for (char c : line) ASSERT_TRUE(c >= 32 && c < 127) << line;
    std::vector<std::string> f = split_text(line, '|');
    // A cross-reference has the form old call, ":", target call. Anything else must pass as a full
    // record of 15 fields.
    if (f.size() == 3 && f[1] == ":") {
      ++cross_references;
      continue;
    }
    ASSERT_EQ(f.size(), 15u) << line;
    ++records;
    // Upper case throughout, since the door upper-cases what the user types.
    for (size_t n : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
      for (char c : f[n]) ASSERT_FALSE(c >= 'a' && c <= 'z') << line;
    }
    ASSERT_LE(f[2].size(), 40u) << line;
    ASSERT_LE(f[3].size(), 11u) << line;  // the room of a typed first name
    ASSERT_LE(f[4].size(), 1u) << line;
  }
  // The count is exact because --records counts full records only; cross-references come on top of
  // it.
  EXPECT_EQ(records, 1000000u);
  // A small share of cross-references.
  EXPECT_GT(cross_references, 2000u);
  EXPECT_LT(cross_references, 50000u);
}

TEST_F(LargeSample, CallSignsAreUniqueNormaliseAndCoverEveryShapeAndPrefix) {
  static const std::regex shape(R"(([A-Z]{1,2})([0-9])([A-Z]{1,3}))");
  std::unordered_set<std::string> calls;
  std::set<std::string> prefixes, shapes;
  std::map<std::string, std::set<char>> digits_of_prefix_series;
  std::set<char> us_digits;
  // Cross-references are not skipped here, so an old call sign must also have a valid shape and
  // must not repeat any other first field in the file.
  for (const std::string& line : lines_of(*records_)) {
    std::string call = line.substr(0, line.find('|'));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(call, m, shape)) << line;
    char layout[tools::records::kCallSignLength];
    // Only the return value is tested; the layout buffer is there for the parser to fill and is
    // not looked at.
    ASSERT_TRUE(tools::records::parse_call_sign(call, layout)) << call;
    ASSERT_TRUE(calls.insert(call).second) << "repeated " << call;
    prefixes.insert(m[1]);
    // For VE3ABC the groups are VE, 3 and ABC, which gives the shape "2x3".
    shapes.insert(std::to_string(m[1].length()) + "x" + std::to_string(m[3].length()));
    // Calls starting with V are left out so that Canadian digits cannot fill gaps in the US set,
    // which must reach all ten.
    if (m[1].str()[0] != 'V') us_digits.insert(m[2].str()[0]);
  }
  EXPECT_EQ(shapes, (std::set<std::string>{"1x1", "1x2", "1x3", "2x1", "2x2", "2x3"}));
  EXPECT_EQ(us_digits.size(), 10u);
  std::vector<std::string> wanted = {"K", "N", "W", "VA", "VE", "VO", "VY"};
  for (char a = 'A'; a <= 'L'; ++a) wanted.push_back(std::string("A") + a);
  for (char first : {'K', 'N', 'W'}) {
    for (char a = 'A'; a <= 'Z'; ++a) wanted.push_back(std::string(1, first) + a);
  }
  // This holds one way only: 7 listed prefixes, AA to AL, and K, N and W with each second letter
  // make 97 that must occur, while a prefix outside the list is not reported. The shapes above
  // must match exactly.
  for (const std::string& prefix : wanted) EXPECT_TRUE(prefixes.count(prefix)) << prefix;
}

TEST_F(LargeSample, AddressesAgreeWithStateAndZipOrPostalCode) {
  static const std::regex zip(R"([0-9]{5})"), postal(R"([A-Z][0-9][A-Z][0-9][A-Z][0-9])");
  // The first letter of a postal code names its province.
  const std::map<std::string, std::string> postal_letters = {
      {"NL", "A"},     {"NS", "B"}, {"PE", "C"}, {"NB", "E"}, {"QC", "GHJ"},
      {"ON", "KLMNP"}, {"MB", "R"}, {"SK", "S"}, {"AB", "T"}, {"BC", "V"},
      {"NT", "X"},     {"NU", "X"}, {"YT", "Y"}};
  std::unordered_map<std::string, std::string> place_of_code;
  std::set<std::string> states;
  size_t canadian = 0, dates_checked = 0;
  for (const std::string& line : lines_of(*records_)) {
    std::vector<std::string> f = split_text(line, '|');
    if (f.size() != 15) continue;
    ASSERT_EQ(f[7].size(), 2u) << line;
    states.insert(f[7]);
    bool is_canadian_call = f[0][0] == 'V';
    // Comparing the two booleans catches both mistakes: a V call in a US state and any other call
    // in a Canadian province.
    ASSERT_EQ(is_canadian_call, kCanadianProvinces.count(f[7]) == 1) << line;
    if (is_canadian_call) {
      ++canadian;
      ASSERT_TRUE(std::regex_match(f[8], postal)) << line;
      // The check above has shown that the field is one of the 13 provinces, and each has an entry
      // in the map, so at() finds its key.
      ASSERT_NE(postal_letters.at(f[7]).find(f[8][0]), std::string::npos) << line;
    } else {
      ASSERT_TRUE(std::regex_match(f[8], zip)) << line;
    }
    // One ZIP or postal code, one city.
    std::string place = f[7] + "|" + f[6];
    // emplace keeps an entry that is already there, so the iterator leads to the first place seen
    // with this code and the next line compares the current one with it.
    auto [it, fresh] = place_of_code.emplace(f[8], place);
    ASSERT_EQ(it->second, place) << f[8] << " in two places";
    ASSERT_FALSE(f[5].empty()) << line;
    // Dates: licensed and last action in 2026 or before, expiry after it.
    for (size_t n : {10u, 11u, 12u}) {
      ASSERT_EQ(f[n].size(), 5u) << line;
      int day = std::stoi(f[n].substr(2));
      ASSERT_GE(day, 1) << line;
      // Dates are YYDDD, and day 366 passes only when the two-digit year divides by 4: 28366
      // passes, 27366 does not.
      ASSERT_LE(day, std::stoi(f[n].substr(0, 2)) % 4 == 0 ? 366 : 365) << line;
    }
    ASSERT_GT(std::stoi(f[11].substr(0, 2)), 26) << line;
    ++dates_checked;
  }
  EXPECT_GT(canadian, 30000u);
  EXPECT_LT(canadian, 200000u);
  // The set mixes states and provinces. At most 13 can be provinces, so at least 47 others must
  // occur.
  EXPECT_GE(states.size(), 60u);
  // Lines without 15 fields were skipped above; this total shows that no record was lost that way.
  EXPECT_EQ(dates_checked, 1000000u);
}

TEST_F(LargeSample, NamesAreSkewedAndTheLargestGroupOutgrowsTheLongestJump) {
  std::unordered_map<std::string, size_t> group_bytes;
  size_t empty_initials = 0, records = 0, field9 = 0, field13 = 0, field14 = 0;
  for (const std::string& line : lines_of(*records_)) {
    std::vector<std::string> f = split_text(line, '|');
    if (f.size() != 15) continue;
    ++records;
    // The name database holds the line with CR LF.
    group_bytes[f[2]] += line.size() + 2;
    if (f[4].empty()) ++empty_initials;
    if (!f[9].empty()) ++field9;
    if (!f[13].empty()) ++field13;
    if (!f[14].empty()) ++field14;
  }
  size_t largest = 0;
  for (const auto& [name, bytes] : group_bytes) largest = std::max(largest, bytes);
  // A group is all records with the same last name, measured in bytes rather than records, because
  // the skip-ahead has to be outgrown in file length.
  EXPECT_GT(largest, 100000u);
  EXPECT_GT(group_bytes.size(), 10000u);  // and a long tail of rarer names
  // With 1,000,000 records, more than 50,000 and fewer than 500,000 must lack an initial.
  EXPECT_GT(empty_initials, records / 20);
  EXPECT_LT(empty_initials, records / 2);
  for (size_t count : {field9, field13, field14}) {
    EXPECT_GT(count, 1000u);
    EXPECT_LT(count, records / 2);
  }
}

TEST_F(LargeSample, CrossReferencesPointToRecordsAndWhitePagesToCallSigns) {
  std::unordered_set<std::string> record_calls, old_calls;
  std::vector<std::pair<std::string, std::string>> cross_references;
  std::unordered_map<std::string, std::string> field9_of;
  for (const std::string& line : lines_of(*records_)) {
    std::vector<std::string> f = split_text(line, '|');
    if (f.size() == 3) {
      cross_references.emplace_back(f[0], f[2]);
    } else {
      record_calls.insert(f[0]);
      field9_of[f[0]] = f[9];
    }
  }
  // The pairs are checked only after the whole file is read, since a cross-reference may come
  // before the record it points to.
  for (const auto& [old_call, target] : cross_references) {
    ASSERT_TRUE(record_calls.count(target)) << old_call << " -> " << target;
    ASSERT_FALSE(record_calls.count(old_call)) << old_call << " is also a record";
    ASSERT_TRUE(old_calls.insert(old_call).second) << old_call;
    // Field 9 of the target must name the old call, as in "EX W1AW". It has room for one such
    // value, so two old calls pointing to the same record would fail here.
    EXPECT_EQ(field9_of[target], "EX " + old_call);
  }
  size_t white_pages = 0;
  std::unordered_set<std::string> listed;
  for (const std::string& line : lines_of(*white_pages_)) {
    size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    std::string call = line.substr(0, bar);
    ASSERT_TRUE(record_calls.count(call)) << line;
    ASSERT_TRUE(listed.insert(call).second) << line;
    ASSERT_GT(line.size(), bar + 1) << line;
    // Only the first bar separates, so later ones count as text. For "W1AW|HELLO" this is 10 - 4 -
    // 1 = 5 characters; 1 to 161 are allowed.
    ASSERT_LE(line.size() - bar - 1, 161u) << line;
    for (char c : line) ASSERT_TRUE(c >= 32 && c < 127) << line;
    ++white_pages;
  }
  EXPECT_GT(white_pages, record_calls.size() / 10);
  EXPECT_LT(white_pages, record_calls.size() / 2);
}

TEST(SampleCommand, SameSeedSameFilesOtherSeedOtherFiles) {
  DoorFixture door;
  for (const char* dir : {"a", "b"}) {
    ASSERT_EQ(
        door.admin({"sample", "--records", "20000", "--seed", "3", "--year", "2026", dir}).status,
        0);
  }
  // The nested path also checks that the command creates missing parent directories, as the test
  // makes neither c nor c/d.
  ASSERT_EQ(
      door.admin({"sample", "--records", "20000", "--seed", "4", "--year", "2026", "c/d"}).status,
      0);
  EXPECT_EQ(door.read_file("a/records.txt"), door.read_file("b/records.txt"));
  EXPECT_EQ(door.read_file("a/whitepages.txt"), door.read_file("b/whitepages.txt"));
  EXPECT_NE(door.read_file("a/records.txt"), door.read_file("c/d/records.txt"));
  // Cross-references add lines beyond the 20000 records, hence at least and not equal.
  EXPECT_EQ(lines_of(door.read_file("c/d/records.txt")).size() >= 20000, true);
}

// The realistic mode: a Zipf-like spread of about 20,000 surnames (the commonest near
// 1.6%), about 1,500 first names and 4,000 towns, each ZIP code in one town only.
TEST(SampleCommand, RealisticModeHasNationalFrequencies) {
  DoorFixture door;
  RunResult run = door.admin(
      {"sample", "--realistic", "--records", "300000", "--seed", "2", "--year", "2026", "r"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::unordered_map<std::string, size_t> last_names;
  std::unordered_set<std::string> first_names;
  std::set<std::string> towns;
  std::unordered_map<std::string, std::string> town_of_zip;
  size_t people = 0;
  for (const std::string& line : lines_of(door.read_file("r/records.txt"))) {
    std::vector<std::string> f = split_text(line, '|');
    if (f.size() == 3 && f[1] == ":") continue;
    ASSERT_EQ(f.size(), 15u) << line;
    ASSERT_LE(f[3].size(), 11u) << line;
    ASSERT_LE(f[6].size(), 20u) << line;
    std::string town = f[6] + "|" + f[7];
    towns.insert(town);
    // Five characters mean a US ZIP code; Canadian postal codes have six and are not held to one
    // town here.
    if (f[8].size() == 5) {
      auto [at, added] = town_of_zip.emplace(f[8], town);
      ASSERT_EQ(at->second, town) << line;
    }
    // The skip comes after the town checks, so clubs count towards towns and ZIP codes but not
    // towards the name statistics.
    if (f[1] == "C") continue;  // club stations have no first name
    ++people;
    ++last_names[f[2]];
    first_names.insert(f[3]);
  }
  // This leaves room for fewer than 10,000 club stations among the 300,000 records.
  ASSERT_GT(people, 290000u);
  size_t commonest = 0;
  for (const auto& [name, count] : last_names) commonest = std::max(commonest, count);
  // Multiplying first matters, as 13 / 1000 alone is 0 in integers. For 295,000 people the
  // commonest surname must lie strictly between 3,835 and 5,605.
  EXPECT_GT(commonest, people * 13 / 1000);
  EXPECT_LT(commonest, people * 19 / 1000);
  EXPECT_GT(last_names.size(), 15000u);
  EXPECT_LE(last_names.size(), 20000u);
  EXPECT_GT(first_names.size(), 1400u);
  EXPECT_LE(first_names.size(), 1500u);
  EXPECT_GT(towns.size(), 3500u);
  EXPECT_LE(towns.size(), 4000u);

  // The same seed gives the same files; the default mode is a different sample.
  ASSERT_EQ(door.admin({"sample", "--realistic", "--records", "300000", "--seed", "2", "--year",
                        "2026", "s"})
                .status,
            0);
  // Seed, size and year equal those of the realistic runs, so only the mode can account for the
  // difference from r.
  ASSERT_EQ(
      door.admin({"sample", "--records", "300000", "--seed", "2", "--year", "2026", "t"}).status,
      0);
  EXPECT_EQ(door.read_file("r/records.txt"), door.read_file("s/records.txt"));
  EXPECT_EQ(door.read_file("r/whitepages.txt"), door.read_file("s/whitepages.txt"));
  EXPECT_NE(door.read_file("r/records.txt"), door.read_file("t/records.txt"));
}

TEST(SampleCommand, RefusesBadUsage) {
  DoorFixture door;
  const std::vector<std::vector<std::string>> cases = {
      {"sample"},
      {"sample", "out"},
      {"sample", "--records", "0", "out"},
      {"sample", "--records", "ten", "out"},
      {"sample", "--records", "10"},
      {"sample", "--records", "10", "--seed", "-1", "out"},
      {"sample", "--records", "10", "--bogus", "out"},
      {"sample", "--records", "10", "out", "other"},
  };
  for (const auto& args : cases) {
    RunResult run = door.admin(args);
    EXPECT_EQ(run.status, 2) << args.size();
    // The cases share one door, so a file written by any of them would show up here and in every
    // later round.
    EXPECT_FALSE(door.exists("out/records.txt"));
  }
  door.write_file("file", "x");
  // The command line is valid this time, but the output directory is an existing regular file.
  // That is a failed run with status 1, not a usage error with status 2.
  EXPECT_EQ(door.admin({"sample", "--records", "10", "file"}).status, 1);
}

}  // namespace
}  // namespace keldrun::testing
