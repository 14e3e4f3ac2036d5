// A one-line progress bar on standard error, drawn only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace keldrun::tools {

class ProgressBar {
 public:
  // Draws nothing unless `enabled` and standard error is a terminal.
  explicit ProgressBar(bool enabled);
  void start(const std::string& what, std::uint64_t total_bytes);
  void update(std::uint64_t bytes_done);
  void finish();

 private:
  void draw(int percent);
  bool active_;
  std::string what_;
  std::uint64_t total_ = 0;
  int shown_ = -1;
};

}  // namespace keldrun::tools
