// SPDX-License-Identifier: MIT
// Maps the door's DOS-style path texts onto this file system: "\" becomes "/", a leading
// drive "X:" becomes the directory named by KELDRUN_DRIVE_X, and a path that does not exist
// as written is matched one component at a time without regard to case.
#pragma once

#include <cstddef>

namespace keldrun::platform {

// Room of a mapped path, terminating NUL included. The door's own paths have at most 79
// characters; a drive root from the environment adds its length. Kept well under a page,
// since every page of stack a run touches for the first time costs it a page fault.
constexpr size_t kMappedPathRoom = 1024;

// Writes the mapped form of `door_path` into `out` (room `out_size`). False when the path
// names an unmapped drive or does not fit. The case-insensitive match is applied only when
// the exact path does not exist; when no match exists either, the exact form is returned.
bool map_path(const char* door_path, char* out, size_t out_size);

// The first half of map_path, without touching the file system: backslashes and the drive
// only. Callers that are about to open the path try this form first and call
// match_path_case only when the open reports that the path does not exist, which saves a
// stat() per file in the usual case of a path written with the right case.
bool map_path_as_written(const char* door_path, char* out, size_t out_size);

// The second half: rewrites `path` (room `path_size`) with every component that does not
// exist as written replaced by a directory entry that differs only in case, as far as such
// entries exist. Leaves `path` unchanged when it exists as written.
void match_path_case(char* path, size_t path_size);

// The entry of the open directory `dir_fd` whose name is `name` without regard to case, into
// `found` (room `found_size`); false when there is none.
bool match_name_in_directory(int dir_fd, const char* name, char* found, size_t found_size);

}  // namespace keldrun::platform
