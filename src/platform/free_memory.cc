// SPDX-License-Identifier: MIT
// Freed memory given back to the system (see free_memory.h).
#include "platform/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace keldrun::platform {

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace keldrun::platform
