// SPDX-License-Identifier: MIT
// The door's one write: a whole file replaced at once, so that a reader sees the old bytes or
// the new ones and a failed write leaves the old file as it was.
#pragma once

#include <cstddef>

#include "platform/one_step_write.h"
#include "platform/system_calls.h"

namespace keldrun::platform {

// Replaces the file at `path` (a door path, path_map.h) with `size` bytes: they are written
// to a new file in the same directory (the file's spare under a lock on the directory, an
// unnamed file, or one created exclusively), which then takes the old file's place in one
// step. On any failure the previous file is left as it was and the temporary file removed.
// `after_commit` (one_step_write.h) is asked once the new file is in place. False on
// failure, when `after_commit` answers false, and for a path that names anything but
// a regular file. The system calls are those of `calls`.
bool replace_file(const char* path, const void* data, size_t size,
                  AfterCommit after_commit = nullptr, const SystemCalls& calls = kPosixSystemCalls);

}  // namespace keldrun::platform
