// Maps the door's DOS-style path texts onto this file system: "\" becomes "/", a leading
// drive "X:" becomes the directory named by KELDRUN_DRIVE_X, and a path that does not exist
// as written is matched one component at a time without regard to case.
#pragma once

#include <cstddef>

namespace keldrun::platform {

// Room of a mapped path, terminating NUL included.
constexpr size_t kMappedPathRoom = 4096;

// Writes the mapped form of `door_path` into `out` (room `out_size`). False when the path
// names an unmapped drive or does not fit. The case-insensitive match is applied only when
// the exact path does not exist; when no match exists either, the exact form is returned.
bool map_path(const char* door_path, char* out, size_t out_size);

}  // namespace keldrun::platform
