// SPDX-License-Identifier: MIT
// Opening the door's own paths (path_map.h): as written first, then with their components
// matched without regard to case. Shared by the door's readers, the held directory and the
// replacement of a file.
#pragma once

#include <cstddef>

#include "platform/system_calls.h"

namespace keldrun::platform {

// True when an open or stat of a path failed because the path does not exist as written,
// so that a case-insensitive match of its components may find it.
bool missing_as_written(int error);

// open(2) of `path`, tried again when a signal interrupts it.
int open_retrying(const char* path, int flags, const SystemCalls& calls);

// Opens the door path `path` with `flags`: first as written, then, when it does not exist
// so, with its components matched without regard to case. `mapped` receives the path that
// was tried last.
int open_door_path(const char* path, int flags, char* mapped, size_t mapped_size,
                   const SystemCalls& calls);

}  // namespace keldrun::platform
