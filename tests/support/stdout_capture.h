// SPDX-License-Identifier: MIT
// Captures what the code under test prints on standard output, for unit tests of the
// printing pieces (catalogue, display).
#pragma once

#include <string>

namespace keldrun::testing {

class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  // Everything printed since the capture began (or since the last call).
  std::string take();

 private:
  int saved_fd_;
  int capture_fd_;
  std::string path_;
};

}  // namespace keldrun::testing
