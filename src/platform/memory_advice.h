// SPDX-License-Identifier: MIT
// Advice to the system about a large buffer: that it be backed by large pages where the system
// has them, so that walks all over the buffer (a sort's random reads) miss the address
// translation cache less often and its first touch takes fewer faults.
#pragma once

#include <cstddef>

namespace keldrun::platform {

// For the whole pages within [at, at + length); best effort, before the buffer is first
// written. Does nothing where the system has no such advice.
void advise_large_pages(void* at, std::size_t length);

}  // namespace keldrun::platform
