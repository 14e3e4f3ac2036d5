// SPDX-License-Identifier: MIT
// The sample generator's random numbers: a small seeded generator (xoshiro256**, seeded
// through splitmix64) whose sequence depends on the seed alone, on every platform and
// library, so that a seed always gives the same sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keldrun::tools::sample {

class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed);

  uint64_t next();
  // A number from 0 to bound - 1 (bound > 0), without modulo bias.
  uint32_t below(uint32_t bound);
  // A number from low to high inclusive.
  int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
  // True with the given chance in parts per thousand.
  bool per_mille(uint32_t chance) { return below(1000) < chance; }
  // A uniform number in [0, 1).
  double unit();

 private:
  uint64_t state_[4];
};

// Picks an index in proportion to fixed weights (cumulative sums and a binary search).
class WeightedPick {
 public:
  void add(uint32_t weight);
  size_t size() const { return cumulative_.size(); }
  // An index 0 to size() - 1; the table must hold a positive total.
  size_t pick(SampleRandom& random) const;

 private:
  std::vector<uint64_t> cumulative_;
};

}  // namespace keldrun::tools::sample
