// SPDX-License-Identifier: MIT
// The steps of writing a file in one step, one implementation for the door's replace_file
// (file_replace.h) and the tools' StagedFile (staged_file.h): the temporary file, unnamed
// (O_TMPFILE) where the file system has unnamed files and named and created exclusively
// otherwise; its bytes; its link under the target's link name ".NAME.keldrun-new"
// (unnamed_file.h); and its taking the target's place, by an exchange of names or a rename,
// with the caller's last word once it is there. Every step works relative to a directory
// descriptor (AT_FDCWD for paths) and through a system-call table.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

#include "platform/system_calls.h"

namespace keldrun::platform {

// Asked once a new file has taken the old one's place: false puts the old file back (by a
// second exchange of names; a file that did not exist is removed again), so that a caller can
// undo a replacement that something done in that moment shows was wrong. Where the file
// system exchanges no names, an old file replaced by a plain rename cannot be put back.
using AfterCommit = std::function<bool()>;

// Writes the `size` bytes at `bytes` to `fd` at `offset` on (positional writes, whatever the
// descriptor's own offset), again after an interrupted write. False (errno set) when a write
// fails or writes nothing.
bool write_all(const SystemCalls& calls, int fd, const void* bytes, size_t size, off_t offset);

// How the temporary file's mode is set: `mode` less the umask, as a plain create makes it,
// or exactly `mode` whatever the umask.
enum class TemporaryMode { kLessUmask, kExact };

// Creates an unnamed file for writing in the directory `dir_fd`/`directory` (`directory` "."
// for the directory itself). The descriptor, or -1 with errno set (lacks_unnamed_files(errno)
// tells that the file system has none, and a named file must do).
int create_unnamed_file(const SystemCalls& calls, int dir_fd, const char* directory, mode_t mode,
                        TemporaryMode how);

// Creates a named temporary file exclusively from `name_template` (ending "XXXXXX", replaced
// by the name made), mode 0600 or exactly `mode`. The descriptor, or -1 with errno set.
int create_named_file(const SystemCalls& calls, char* name_template, mode_t mode,
                      TemporaryMode how);

// What links an unnamed file under a link name finds there already.
enum class StaleLinkName {
  // Removed only when it is a regular file no writer holds a lock on (a killed run's file);
  // the file of a writer at work keeps the name, and the link fails with EEXIST.
  kRemoveWhenUnlocked,
  // Removed, and the link made again.
  kRemove,
};

// Removes the `link_name` file that a writer through an unnamed file leaves when it is killed
// between its link and its taking the target's place: a regular file whose writer's lock is
// gone, and still the one under that name. A writer still at work holds its file's lock (see
// StaleLinkName), and its file is left alone.
void remove_stale_link_name(const SystemCalls& calls, int dir_fd, const char* link_name);

// Gives the unnamed file `fd` the name `link_name` in `dir_fd`. 0, else the errno of the last
// try (EEXIST: the name is taken; ENOSYS: no way to link an unnamed file here).
int link_temporary(const SystemCalls& calls, int fd, int dir_fd, const char* link_name,
                   StaleLinkName stale);

// How a file came to stand in the place of another.
enum class Placed {
  kKept,     // in place, and the caller's last word (when asked) kept it there
  kRefused,  // in place, refused by the caller's last word and taken out again
  kFailed,   // never in place (errno set): the target as it was
};

// Exchanges the names `temporary` and `name`, both in `dir_fd`, in one step: the new file
// takes the existing target's place and the old file stands under the temporary name. A
// rename over an existing file makes ext4 write the new file's data back at once (its
// replace-by-rename rule), which costs more than the rest of a door run; the exchange does
// not. Once in place, `after_commit` (when given) is asked; when it refuses, the names are
// exchanged back. The temporary name is left either way, for the caller to keep (a spare)
// or remove. kFailed with errno EINVAL or ENOSYS where the file system or the kernel
// exchanges no names.
Placed exchange_into_place(const SystemCalls& calls, int dir_fd, const char* temporary,
                           const char* name, AfterCommit after_commit);

// Renames `temporary` over `name`, both in `dir_fd`. Once in place, `after_commit` (when
// given) is asked; when it refuses, a target that did not exist (`existed` false) is removed
// again; after a rename over an existing file there is nothing to put back. kFailed leaves
// the temporary file for the caller to remove.
Placed rename_into_place(const SystemCalls& calls, int dir_fd, const char* temporary,
                         const char* name, bool existed, AfterCommit after_commit);

// Puts the complete file `temporary` in the place of `name`, both in `dir_fd`, in one step:
// with `exchange` (the target exists) by exchange_into_place, after which the old file is
// removed; without it, or on a file system that exchanges no names, by rename_into_place.
// True when in place and kept. False when refused (the target as it was, where that can be
// done) or when it cannot be put in place (errno set; the temporary file is then left for
// the caller to remove).
bool put_in_place(const SystemCalls& calls, int dir_fd, const char* temporary, const char* name,
                  bool exchange, bool existed, AfterCommit after_commit);

}  // namespace keldrun::platform
