// SPDX-License-Identifier: MIT
// Unnamed files (O_TMPFILE): a file written without a name gets one only once it is complete,
// so that a process killed while writing it leaves nothing behind. Shared by the door's state
// file and the tools' staged files.
#pragma once

#include <cstddef>

#include "platform/system_calls.h"

namespace keldrun::platform {

// Gives the unnamed file `fd` the name `name` in the directory `dir_fd` (or AT_FDCWD for a
// path). By the descriptor itself where the system allows it (Linux 6.10 on lets the file's
// own opener do so), else through its /proc/self/fd link. 0 on success, else the errno of the
// last try: EEXIST when the name is taken, ENOSYS when neither way exists here (no /proc).
int link_unnamed_file(int fd, int dir_fd, const char* name,
                      const SystemCalls& calls = kPosixSystemCalls);

// The name an unnamed file is linked under, in the directory of the file it replaces, just
// before it takes that file's place: "." + the file's name + kLinkNameSuffix. One name per
// file, so that what a process killed between the link and the rename leaves behind is found
// and replaced by the next writer of the same file.
inline constexpr const char* kLinkNameSuffix = ".keldrun-new";
bool link_name_of(const char* name, char* out, std::size_t size);

// "." + `name` + `suffix` into `out`; false (and `out` empty) when that does not fit `size`
// bytes with its NUL. Copied by hand rather than formatted, so that a replacement's names
// take no formatter's stack.
bool hidden_name_of(const char* name, const char* suffix, char* out, std::size_t size);

// link_unnamed_file, where a file already under `name` (one a killed writer left) is removed
// and the link made once more. 0 on success, else the errno of the last try.
int link_unnamed_file_over_stale(int fd, int dir_fd, const char* name,
                                 const SystemCalls& calls = kPosixSystemCalls);

// True when open() failed with `error` because the file system (or the kernel) has no
// unnamed files, so that a named temporary file must do.
bool lacks_unnamed_files(int error);

}  // namespace keldrun::platform
