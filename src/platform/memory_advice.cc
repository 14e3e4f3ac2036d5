// SPDX-License-Identifier: MIT
// Large-page advice for large buffers and freed memory given back (see memory_advice.h).
#include "platform/memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace keldrun::platform {

// Passes hints about memory to the kernel (madvise) and to glibc (mallopt, malloc_trim). Their
// results are ignored, so a refused hint goes unreported.
void advise_large_pages(void* at, std::size_t length) {
#ifdef MADV_HUGEPAGE
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto size = static_cast<uintptr_t>(page);
  // The start rounds up and the end down, leaving partly covered pages out: with 4096-byte pages,
  // address 5000 and length 10000 give 8192 to 12288.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + size - 1) / size * size;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + length) / size * size;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)at;
  (void)length;
#endif
}

void return_freed_buffers() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace keldrun::platform
