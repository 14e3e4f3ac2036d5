// SPDX-License-Identifier: MIT
// Standard output redirected to a temporary file while a capture lives.
#include "stdout_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace keldrun::testing {

// Points descriptor 1 at a temporary file, which take() reads back and empties. Flushing first
// sends text buffered earlier to the old output.
StdoutCapture::StdoutCapture() {
  char tmpl[] = "/tmp/kd-out-XXXXXX";
  capture_fd_ = mkstemp(tmpl);
  if (capture_fd_ < 0) throw std::runtime_error("mkstemp failed");
  path_ = tmpl;
  std::fflush(stdout);
  saved_fd_ = dup(1);
  dup2(capture_fd_, 1);
}

StdoutCapture::~StdoutCapture() {
  // Flushed while descriptor 1 is still the file, so leftover text stays out of the real output.
  std::fflush(stdout);
  dup2(saved_fd_, 1);
  close(saved_fd_);
  close(capture_fd_);
  unlink(path_.c_str());
}

std::string StdoutCapture::take() {
  std::fflush(stdout);
  std::string text;
  char chunk[4096];
  lseek(capture_fd_, 0, SEEK_SET);
  ssize_t got;
  while ((got = read(capture_fd_, chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<size_t>(got));
  // Descriptor 1 shares this file offset, so emptying needs the rewind too.
  if (ftruncate(capture_fd_, 0) != 0) throw std::runtime_error("ftruncate failed");
  lseek(capture_fd_, 0, SEEK_SET);
  return text;
}

}  // namespace keldrun::testing
