// SPDX-License-Identifier: MIT
// The window cache of a file larger than its buffer (see file.h): two windows in the two
// halves of the buffer, the one used less recently replaced by the next read, the window
// doubling while reads go straight on, and reads ahead of a stretch about to be probed.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file.h"

namespace keldrun::platform {
namespace {

bool window_holds(int32_t start, int32_t len, int32_t pos) {
  return pos >= start && pos < start + len;
}

}  // namespace

void File::swap_windows() {
  std::swap(buffer_start_, spare_start_);
  std::swap(buffer_len_, spare_len_);
  window_at_ = kBufferSize / 2 - window_at_;
}

// Makes the window in use hold the byte at pos_. False at the end of the file or on
// error.
bool File::fill_window_at_pos() {
  if (window_holds(buffer_start_, buffer_len_, pos_)) return true;
  if (mapped_) return false;  // the whole file is the window: past its end
  // A file read whole when it was opened has nothing past its end to read.
  if (buffer_start_ == 0 && buffer_len_ == length_ && pos_ >= length_ && length_ < kBufferSize) {
    return false;
  }
  constexpr int32_t kHalf = kBufferSize / 2;
  int32_t ask = kBufferSize;
  int32_t from = pos_;
  if (length_ > kBufferSize) {
    if (window_reads_ != kNeverMapped && ++window_reads_ > kWindowReadsBeforeMapping) {
      if (switch_to_mapping()) return pos_ < length_;
      window_reads_ = kNeverMapped;  // not tried again at every later read
    }
    bool straight_on = buffer_len_ > 0 && pos_ == buffer_start_ + buffer_len_;
    // The window in use becomes the spare; the new one goes where the spare was.
    swap_windows();
    if (window_holds(buffer_start_, buffer_len_, pos_)) return true;
    if (straight_on) {
      window_ = std::min(2 * window_, kHalf);
    } else {
      window_ = kFirstWindow;
      from = std::max(0, pos_ - kFirstWindow / 4);
    }
    ask = window_;
  }
  ssize_t got;
  do {
    got = calls_->pread(fd_, buffer_ + window_at_, static_cast<size_t>(ask), from);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    read_error_ = true;
    buffer_len_ = 0;
    return false;
  }
  buffer_start_ = from;
  buffer_len_ = static_cast<int32_t>(got);
  return window_holds(buffer_start_, buffer_len_, pos_);
}

// The bytes of the window in use from pos_ on, after fill_window_at_pos.
const unsigned char* File::window_bytes_at_pos(size_t& available) const {
  available = static_cast<size_t>(buffer_start_ + buffer_len_ - pos_);
  return buffer_ + window_at_ + (pos_ - buffer_start_);
}

void File::read_ahead(int32_t offset, int32_t length) {
  constexpr int32_t kHalf = kBufferSize / 2;
  if (fd_ < 0 || mapped_ || length_ <= kBufferSize || offset < 0 || length <= 0 || length > kHalf ||
      offset >= length_) {
    return;
  }
  const int32_t last = offset + length - 1;
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t start = pass == 0 ? buffer_start_ : spare_start_;
    const int32_t len = pass == 0 ? buffer_len_ : spare_len_;
    if (window_holds(start, len, offset) && window_holds(start, len, std::min(last, length_ - 1))) {
      return;
    }
  }
  if (window_reads_ != kNeverMapped) ++window_reads_;
  // The window in use becomes the spare, and the stretch goes where the spare was.
  swap_windows();
  ssize_t got;
  do {
    got = calls_->pread(fd_, buffer_ + window_at_, static_cast<size_t>(length), offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    buffer_len_ = 0;  // the reads that follow fetch what they need themselves
    return;
  }
  buffer_start_ = offset;
  buffer_len_ = static_cast<int32_t>(got);
  window_ = length;
}

const unsigned char* File::held_bytes(int32_t offset, int32_t& available) const {
  available = 0;
  if (fd_ < 0 || mapped_ || mode_ != FileMode::kBinary || buffer_ == nullptr) {
    return nullptr;
  }
  constexpr int32_t kHalf = kBufferSize / 2;
  if (window_holds(buffer_start_, buffer_len_, offset)) {
    available = buffer_start_ + buffer_len_ - offset;
    return buffer_ + window_at_ + (offset - buffer_start_);
  }
  // Only a file larger than the buffer has a spare window, in the other half.
  if (length_ > kBufferSize && window_holds(spare_start_, spare_len_, offset)) {
    available = spare_start_ + spare_len_ - offset;
    return buffer_ + (kHalf - window_at_) + (offset - spare_start_);
  }
  return nullptr;
}

}  // namespace keldrun::platform
