// SPDX-License-Identifier: MIT
// The read buffers of the door's files (see buffer_pool.h).
#include "platform/buffer_pool.h"

#include <new>

namespace keldrun::platform {

unsigned char* BufferPool::take() {
  for (int i = 0; i < kPooledBuffers; ++i) {
    if (!taken_[i]) {
      taken_[i] = true;
      return buffers_[i];
    }
  }
  return new (std::nothrow) unsigned char[kBufferSize];
}

void BufferPool::give_back(unsigned char* buffer) {
  for (int i = 0; i < kPooledBuffers; ++i) {
    if (buffer == buffers_[i]) {
      taken_[i] = false;
      return;
    }
  }
  delete[] buffer;
}

}  // namespace keldrun::platform
