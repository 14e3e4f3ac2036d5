// SPDX-License-Identifier: MIT
// A clock that only moves forward, for the host tool's idle and time limits.
#pragma once

namespace keldrun::platform {

// Seconds since an arbitrary fixed point.
double monotonic_seconds();

}  // namespace keldrun::platform
