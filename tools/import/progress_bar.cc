// Terminal progress bar (see progress_bar.h).
#include "import/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace keldrun::tools {

// Draws a percentage line on standard error, redrawn in place by a carriage return. start() sets
// the label and total, and update() redraws only when the whole percentage changes, which keeps
// frequent calls cheap. With a total of 0 update() draws nothing, and finish() shows 100 and ends
// the line.
ProgressBar::ProgressBar(bool enabled) : active_(enabled && isatty(STDERR_FILENO) == 1) {}

void ProgressBar::start(const std::string& what, std::uint64_t total_bytes) {
  what_ = what;
  total_ = total_bytes;
  shown_ = -1;
  if (active_) draw(0);
}

void ProgressBar::update(std::uint64_t bytes_done) {
  if (!active_ || total_ == 0) return;
  int percent = static_cast<int>(bytes_done >= total_ ? 100 : bytes_done * 100 / total_);
  if (percent != shown_) draw(percent);
}

void ProgressBar::finish() {
  if (!active_) return;
  draw(100);
  std::fputc('\n', stderr);
}

void ProgressBar::draw(int percent) {
  shown_ = percent;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  // Integer division rounds down: 99 percent gives 39 marks, so the fortieth appears only at 100.
  for (int n = 0; n < kWidth; ++n) bar[n] = n < percent * kWidth / 100 ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r%-24.24s [%s] %3d%%", what_.c_str(), bar, percent);
  std::fflush(stderr);
}

}  // namespace keldrun::tools
