// SPDX-License-Identifier: MIT
// Progress bar on a terminal (see progress_bar.h).
#include "cli/progress_bar.h"

#include <cstdio>

namespace keldrun::tools::cli {

namespace {
constexpr int kBarWidth = 40;
// The step's name takes at least this many columns, so that the bars of short steps line up,
// and at most the longest: a long file name does not push the bar off the line.
constexpr int kNameWidth = 10;
constexpr int kLongestName = 24;
}  // namespace

ProgressBar::ProgressBar(bool shown) : shown_(shown) {}

void ProgressBar::step(const std::string& name, uint64_t total) {
  name_ = name;
  total_ = total;
  last_percent_ = -1;
  update(0);
}

void ProgressBar::update(uint64_t done) {
  if (!shown_) return;
  int percent = total_ == 0 || done >= total_ ? 100 : static_cast<int>(done * 100 / total_);
  if (percent == last_percent_) return;
  last_percent_ = percent;
  char bar[kBarWidth + 1];
  int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r%-*.*s [%s] %3d%%", kNameWidth, kLongestName, name_.c_str(), bar,
               percent);
  std::fflush(stderr);
}

void ProgressBar::finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", kLongestName + kBarWidth + 8, "");
  std::fflush(stderr);
}

}  // namespace keldrun::tools::cli
