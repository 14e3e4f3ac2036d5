// SPDX-License-Identifier: MIT
// Large-page advice for large buffers (see memory_advice.h).
#include "platform/memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace keldrun::platform {

void advise_large_pages(void* at, std::size_t length) {
#ifdef MADV_HUGEPAGE
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto size = static_cast<uintptr_t>(page);
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + size - 1) / size * size;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + length) / size * size;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)at;
  (void)length;
#endif
}

}  // namespace keldrun::platform
