// SPDX-License-Identifier: MIT
// The sample generator's pieces: its random numbers, the set of handed-out call signs, the
// five-character dates, and the shape of the stations it invents.
#include "sample/sample_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sample/sample_random.h"
#include "split_text.h"

namespace keldrun::tools::sample {
namespace {

TEST(SampleRandom, SameSeedSameSequenceAndBoundsHold) {
  SampleRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
  SampleRandom r(7);
  std::set<uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    uint32_t v = r.below(10);
    ASSERT_LT(v, 10u);
    seen.insert(v);
    int w = r.between(-3, 3);
    ASSERT_GE(w, -3);
    ASSERT_LE(w, 3);
  }
  EXPECT_EQ(seen.size(), 10u);
}

TEST(WeightedPick, NeverPicksAZeroWeight) {
  WeightedPick pick;
  pick.add(5);
  pick.add(0);
  pick.add(1);
  SampleRandom r(1);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 6000; ++i) ++counts[pick.pick(r)];
  EXPECT_EQ(counts[1], 0);
  EXPECT_GT(counts[0], counts[2] * 3);
  EXPECT_GT(counts[2], 0);
}

TEST(CallSignSet, AcceptsEachShapeOnceAndRefusesNonCalls) {
  CallSignSet set;
  for (const char* call : {"K1A", "W1AW", "N2ABC", "AA3B", "KA4XY", "VE3ABC", "ZZ9ZZZ", "A0A"}) {
    EXPECT_TRUE(set.insert(call)) << call;
    EXPECT_FALSE(set.insert(call)) << call;
  }
  // Calls that differ only in where the letters stand are different calls.
  EXPECT_TRUE(set.insert("KA1A"));
  EXPECT_TRUE(set.insert("K1AA"));
  for (const char* bad : {"", "K1", "1AB", "KAB1C", "K1ABCD", "K12", "k1ab", "K1A2"}) {
    EXPECT_FALSE(set.insert(bad)) << bad;
  }
}

// A small run checked field by field; the distribution claims are checked on a large
// sample by the end-to-end tests.
TEST(SampleGenerator, StationsHaveFifteenFieldsAndConsistentDates) {
  SampleGenerator generator(5, 2026);
  for (int i = 0; i < 5000; ++i) {
    SampleStation station = generator.next();
    std::vector<std::string> f = testing::split_text(station.record_line, '|');
    ASSERT_EQ(f.size(), 15u) << station.record_line;
    ASSERT_LT(station.record_line.size(), 254u);
    for (size_t n : {10u, 11u, 12u}) ASSERT_EQ(f[n].size(), 5u) << station.record_line;
    int licensed = std::stoi(f[10].substr(0, 2)), expires = std::stoi(f[11].substr(0, 2));
    int action = std::stoi(f[12].substr(0, 2));
    // Two-digit years as the door reads them in 2026: past ones at most 26 or from the
    // previous century, the future one after 26.
    auto past = [](int yy) { return yy <= 26 ? 2000 + yy : 1900 + yy; };
    EXPECT_LE(past(licensed), past(action)) << station.record_line;
    EXPECT_GT(expires, 26) << station.record_line;
    EXPECT_EQ(2000 + expires, past(action) + 10) << station.record_line;
    if (!station.cross_reference_line.empty()) {
      std::vector<std::string> x = testing::split_text(station.cross_reference_line, '|');
      ASSERT_EQ(x.size(), 3u);
      EXPECT_EQ(x[1], ":");
      EXPECT_EQ(x[2], f[0]);
      EXPECT_EQ(f[9], "EX " + x[0]);
    }
    if (!station.white_pages_line.empty()) {
      EXPECT_TRUE(station.white_pages_line.starts_with(f[0] + "|"));
      EXPECT_LE(station.white_pages_line.size() - f[0].size() - 1, 161u);
    }
  }
}

TEST(SampleGenerator, SameSeedSameStations) {
  SampleGenerator a(99, 2026), b(99, 2026), c(100, 2026);
  bool differs = false;
  for (int i = 0; i < 500; ++i) {
    SampleStation x = a.next(), y = b.next(), z = c.next();
    EXPECT_EQ(x.record_line, y.record_line);
    EXPECT_EQ(x.cross_reference_line, y.cross_reference_line);
    EXPECT_EQ(x.white_pages_line, y.white_pages_line);
    differs |= x.record_line != z.record_line;
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace keldrun::tools::sample
