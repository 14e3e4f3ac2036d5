// SPDX-License-Identifier: MIT
// The read buffers of the door's files: a few page-aligned buffers kept for the files a run
// has open at once, taken lowest first so that files opened one after the other reuse the
// same pages, and the heap beyond them. A File takes its buffer from a pool when it opens
// and gives it back when it closes. The door's run holds its one pool (session/door_run.h).
#pragma once

#include <cstdint>

namespace keldrun::platform {

class BufferPool {
 public:
  static constexpr int32_t kBufferSize = 16384;
  // Enough for every file the door has open at once: the catalogue, a database, its index,
  // the two white-pages files.
  static constexpr int kPooledBuffers = 8;

  BufferPool() = default;
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // A buffer of kBufferSize bytes, or nullptr when none is free and the heap has none.
  unsigned char* take();
  // Gives back a buffer that take() gave.
  void give_back(unsigned char* buffer);

 private:
  // Page-aligned, so that a first window of one page is one page of memory. Left
  // uninitialised: a buffer's bytes are read only once a file has filled them, and a page
  // no file uses is then never touched.
  alignas(4096) unsigned char buffers_[kPooledBuffers][kBufferSize];
  bool taken_[kPooledBuffers] = {};
};

}  // namespace keldrun::platform
