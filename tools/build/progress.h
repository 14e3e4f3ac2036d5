// A progress bar on standard error for the long steps of a build or a check, shown only when
// the command line's progress switch allows it.
#pragma once

#include <cstdint>

namespace keldrun::tools::build {

class Progress {
 public:
  explicit Progress(bool shown);
  // Starts a step; `total` is the amount that update() counts up to.
  void step(const char* name, uint64_t total);
  void update(uint64_t done);
  // Clears the bar's line.
  void finish();

 private:
  bool shown_;
  const char* name_ = "";
  uint64_t total_ = 0;
  int last_percent_ = -1;
};

}  // namespace keldrun::tools::build
