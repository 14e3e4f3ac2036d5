// SPDX-License-Identifier: MIT
// The progress bar of the tools' long steps: one line on standard error, "\rSTEP [###...]  42%",
// redrawn when the percentage changes and cleared when the work is done. Drawn only when the
// command line's progress switch allows it (standard error a terminal, no --no-progress;
// see CommandLine::progress_switch).
#pragma once

#include <cstdint>
#include <string>

namespace keldrun::tools::cli {

class ProgressBar {
 public:
  // Draws nothing unless `shown`.
  explicit ProgressBar(bool shown);
  // Starts a step named `name`; `total` is the amount that update() counts up to (a total
  // of 0 shows the step complete).
  void step(const std::string& name, uint64_t total);
  void update(uint64_t done);
  // Clears the bar's line.
  void finish();

 private:
  bool shown_;
  std::string name_;
  uint64_t total_ = 0;
  int last_percent_ = -1;
};

}  // namespace keldrun::tools::cli
