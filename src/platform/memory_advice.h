// SPDX-License-Identifier: MIT
// Advice to the system and the C library about a tool's memory: that large buffers be backed
// by large pages where the system has them, so that walks all over a buffer (a sort's random
// reads) miss the address translation cache less often and its first touch takes fewer
// faults; that the memory of a large buffer go back to the system as soon as it is freed; and
// that what the C library holds after frees go back between a tool's large steps.
#pragma once

#include <cstddef>

namespace keldrun::platform {

// For the whole pages within [at, at + length); best effort, before the buffer is first
// written. Does nothing where the system has no such advice.
void advise_large_pages(void* at, std::size_t length);

// From now on every allocation of 1 MiB or more is a mapping of its own, unmapped when it is
// freed: the C library otherwise raises that bound to the largest block freed so far (up to
// 32 MiB) and keeps the memory of the smaller blocks freed later, so that a program that
// frees and allocates buffers of some MiB in turn holds more than it uses. Does nothing where
// the C library has no such setting.
void return_freed_buffers();

// Returns the freed memory the C library holds to the system, where the library can (GNU C
// library); does nothing elsewhere. The library keeps freed memory for later allocations,
// most of it in the pools of the threads that freed it, so that a tool that runs one large
// step after another (an import, a build, a check) would otherwise carry each step's
// leftovers into the next one's peak.
void return_free_memory();

}  // namespace keldrun::platform
