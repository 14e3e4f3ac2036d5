// SPDX-License-Identifier: MIT
// xoshiro256** seeded through splitmix64, and weighted picks over it.
#include "sample/sample_random.h"

#include <algorithm>

namespace keldrun::tools::sample {
namespace {

// Steps x by a fixed odd constant and returns a scrambled copy, so successive calls on one x give
// different words.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Needs k from 1 to 63, since shifting by 64 is undefined.
uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

SampleRandom::SampleRandom(uint64_t seed) {
  uint64_t x = seed;
  // The four words cannot all be zero, even for seed 0; xoshiro would stay at zero forever.
  for (uint64_t& word : state_) word = splitmix64(x);
}

uint64_t SampleRandom::next() {
  uint64_t result = rotl(state_[1] * 5, 7) * 9;
  uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

uint32_t SampleRandom::below(uint32_t bound) {
  // Lemire's multiply-and-shift with rejection of the short last interval.
  uint64_t product = (next() >> 32) * bound;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < bound) {
    // Unsigned wraparound makes this 2^32 mod bound. For bound 6 it is 4, so low values 0 to 3 are
    // redrawn.
    uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    while (low < threshold) {
      product = (next() >> 32) * bound;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32);
}

double SampleRandom::unit() {
  // Keeps the top 53 bits, as many as a double holds exactly.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

void WeightedPick::add(uint32_t weight) {
  cumulative_.push_back((cumulative_.empty() ? 0 : cumulative_.back()) + weight);
}

size_t WeightedPick::pick(SampleRandom& random) const {
  uint64_t point = random.next() % cumulative_.back();
  // With weights 3 and 2 the sums are 3 and 5: point 2 gives index 0, point 3 index 1.
  return static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), point) -
                             cumulative_.begin());
}

}  // namespace keldrun::tools::sample
