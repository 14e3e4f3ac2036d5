// Progress bar on a terminal (see progress.h).
#include "build/progress.h"

#include <cstdio>

namespace keldrun::tools::build {

namespace {
// Draws a one-line progress bar on stderr: step names a phase and its total, update redraws the
// line in place, and finish blanks it.
constexpr int kBarWidth = 40;
}

Progress::Progress(bool shown) : shown_(shown) {}

void Progress::step(const char* name, uint64_t total) {
  name_ = name;
  total_ = total;
  // No percentage equals -1, so the update(0) below draws even if the previous step stopped at 0.
  last_percent_ = -1;
  update(0);
}

void Progress::update(uint64_t done) {
  if (!shown_) return;
  // A total of 0 counts as complete, which also avoids dividing by zero.
  int percent = total_ == 0 ? 100 : static_cast<int>(done * 100 / total_);
  if (percent > 100) percent = 100;
  if (percent == last_percent_) return;
  last_percent_ = percent;
  char bar[kBarWidth + 1];
  int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r%-10s [%s] %3d%%", name_, bar, percent);
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 20, "");
  std::fflush(stderr);
}

}  // namespace keldrun::tools::build
