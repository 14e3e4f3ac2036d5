// SPDX-License-Identifier: MIT
// Giving memory the process has freed back to the system. The C library keeps freed memory
// for later allocations, most of it in the pools of the threads that freed it, so that a tool
// that runs one large step after another (an import, a build, a check) would otherwise carry
// each step's leftovers into the next one's peak.
#pragma once

namespace keldrun::platform {

// Returns the freed memory the C library holds to the system, where the library can (GNU C
// library); does nothing elsewhere.
void return_free_memory();

}  // namespace keldrun::platform
