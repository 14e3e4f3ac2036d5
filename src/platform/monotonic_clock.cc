// SPDX-License-Identifier: MIT
// POSIX side of the monotonic clock (see monotonic_clock.h).
#include "platform/monotonic_clock.h"

#include <time.h>

namespace keldrun::platform {

double monotonic_seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace keldrun::platform
