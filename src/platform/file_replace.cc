// SPDX-License-Identifier: MIT
// POSIX side of replacing one of the door's files in one step (see file_replace.h): through
// the file's spare under a lock on its directory, else an unnamed file linked in under its
// link name, else a named temporary file; exchanged with the old file where it exists.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/door_open.h"
#include "platform/one_step_write.h"
#include "platform/path_map.h"
#include "platform/system_calls.h"
#include "platform/unnamed_file.h"

namespace keldrun::platform {

namespace {

// Writes the new file as an unnamed file of the directory (O_TMPFILE), which gets a name only
// once it is complete: a run killed while writing leaves nothing behind. Every step works
// relative to the directory, opened once, so that the directory's path is walked once.
// -1 where the file system has no unnamed files (or no way to name one), and the caller uses
// a named temporary file instead. In a frame of its own (as is the named file's way below),
// so that the usual replacement, through the spare, never touches the stack their path rooms
// take.
[[gnu::noinline]] int replace_through_unnamed_file(const SystemCalls& calls, int dir_fd,
                                                   const char* name, bool exists, const void* data,
                                                   size_t size, AfterCommit after_commit) {
  int fd = create_unnamed_file(calls, dir_fd, ".", 0600, TemporaryMode::kLessUmask);
  if (fd < 0) return lacks_unnamed_files(errno) ? -1 : 0;
  // Locked while this run lives, so that a run that finds the file under its link name can
  // tell that its writer is still at work (StaleLinkName::kRemoveWhenUnlocked). A new file's
  // lock is never taken.
  calls.flock(fd, LOCK_EX | LOCK_NB);
  char swap[kMappedPathRoom];
  bool ok = link_name_of(name, swap, sizeof swap) && write_all(calls, fd, data, size, 0);
  bool placed = false;
  if (ok) {
    // A name left by a killed run is removed first; one that a run of the same session is
    // still writing at this moment keeps its name, and this run writes a named file instead.
    int error = link_temporary(calls, fd, dir_fd, swap, StaleLinkName::kRemoveWhenUnlocked);
    if (error != 0) {
      calls.close(fd);
      return error == ENOSYS || error == EEXIST ? -1 : 0;  // a named file instead
    }
    placed = put_in_place(calls, dir_fd, swap, name, exists, exists, after_commit);
    if (!placed) calls.unlinkat(dir_fd, swap, 0);
  }
  if (calls.close(fd) != 0) ok = false;
  return ok && placed ? 1 : 0;
}

// The spare of a file: "." + the file's name + ".keldrun-spare", in the same directory. It
// holds the file's previous contents, and its inode is the one the next replacement writes.
bool spare_name_of(const char* name, char* out, size_t size) {
  return hidden_name_of(name, ".keldrun-spare", out, size);
}

// Replaces `name` through its spare: the new bytes are written into the spare (never into the
// file itself), which then exchanges names with the file in one step, so that the file's
// previous contents become the next spare. Creating, linking and unlinking a new file each
// time costs a short run about three times as much as this. Only the writer holding a lock
// on the directory uses the spares, so that no writer can be writing a spare while another
// one exchanges it in; a writer that finds the lock taken replaces the file through a new
// file instead, which leaves the spares alone. Readers see the old file or the new one, whole. 1
// when replaced, 0 on failure (the file as it was), -1 when this way is not open here (the
// directory cannot be locked, the spare is not a regular file of this program's alone, or there is
// no exchange) and another is taken.
int replace_through_spare(const SystemCalls& calls, int dir_fd, const char* name, bool exists,
                          const void* data, size_t size, AfterCommit after_commit) {
  char spare[kMappedPathRoom];
  if (!spare_name_of(name, spare, sizeof spare)) return -1;
  // Never waited for: a lock held by anything else (another run in the same microseconds, or
  // a program holding it for good) sends this run the other way, which needs no lock.
  if (calls.flock(dir_fd, LOCK_EX | LOCK_NB) != 0) return -1;
  // The link name a killed run may have left is looked at in the spare's room, and the spare
  // named again after it (it fitted above, and the link name is the shorter), so that the
  // replacement's stack stays within the pages the rest of the run has touched.
  if (link_name_of(name, spare, sizeof spare)) remove_stale_link_name(calls, dir_fd, spare);
  spare_name_of(name, spare, sizeof spare);
  int result = -1;
  int fd =
      calls.openat(dir_fd, spare, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  struct stat info;
  // Only a spare that is this program's own file, under no other name, is written: a file
  // linked in under the spare's name from elsewhere is never overwritten.
  if (fd >= 0 && calls.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      info.st_uid == geteuid()) {
    bool written =
        write_all(calls, fd, data, size, 0) && (static_cast<size_t>(info.st_size) <= size ||
                                                calls.ftruncate(fd, static_cast<off_t>(size)) == 0);
    if (calls.close(fd) != 0) written = false;
    fd = -1;
    if (!written) {
      result = 0;
    } else if (exists) {
      // Refused once in place: the spare, which now holds the old bytes, is exchanged back.
      // Kept or refused, the spare keeps its name for the next replacement.
      const Placed placed = exchange_into_place(calls, dir_fd, spare, name, after_commit);
      if (placed != Placed::kFailed) {
        result = placed == Placed::kKept ? 1 : 0;
      } else if (errno != EINVAL && errno != ENOSYS) {
        result = 0;
      }
    } else {
      // Refused once in place: a file that did not exist before is removed again.
      result = rename_into_place(calls, dir_fd, spare, name, false, after_commit) == Placed::kKept
                   ? 1
                   : 0;
    }
  }
  if (fd >= 0) calls.close(fd);
  calls.flock(dir_fd, LOCK_UN);
  return result;
}

// Writes the new file as a named temporary file created exclusively in the same directory,
// where neither the spare nor an unnamed file can be used, and puts it in the place of
// `mapped` in one step. A failed write leaves the old file as it was.
[[gnu::noinline]] bool replace_through_named_file(const SystemCalls& calls, const char* mapped,
                                                  bool exists, const void* data, size_t size,
                                                  AfterCommit after_commit) {
  char temporary[kMappedPathRoom];
  const char* slash = std::strrchr(mapped, '/');
  int dir_len = slash ? static_cast<int>(slash - mapped + 1) : 0;
  int written = std::snprintf(temporary, sizeof temporary, "%.*s.keldrun-XXXXXX", dir_len, mapped);
  if (written < 0 || static_cast<size_t>(written) >= sizeof temporary) return false;
  int fd = create_named_file(calls, temporary, 0600, TemporaryMode::kLessUmask);
  if (fd < 0) return false;
  bool ok = write_all(calls, fd, data, size, 0);
  if (calls.close(fd) != 0) ok = false;
  if (ok && put_in_place(calls, AT_FDCWD, temporary, mapped, exists, exists, after_commit)) {
    return true;
  }
  calls.unlinkat(AT_FDCWD, temporary, 0);
  return false;
}

// The new bytes take the place of `mapped` in one step, so a reader sees the old bytes or the
// new ones and a failed write leaves the old file as it was: through the file's spare where
// that way is open, else through an unnamed file, else through a named temporary file.
bool replace_through_new_file(const SystemCalls& calls, int dir_fd, const char* name,
                              const char* mapped, bool exists, const void* data, size_t size,
                              AfterCommit after_commit) {
  int spared = replace_through_spare(calls, dir_fd, name, exists, data, size, after_commit);
  if (spared >= 0) return spared == 1;
  int unnamed = replace_through_unnamed_file(calls, dir_fd, name, exists, data, size, after_commit);
  if (unnamed >= 0) return unnamed == 1;
  return replace_through_named_file(calls, mapped, exists, data, size, after_commit);
}

// Opens the directory that holds `mapped` and points `name` at the file's name in `mapped`;
// -1, with errno set, when it cannot be opened. Opened for reading, so that it can be locked;
// a directory that may be searched but not read is opened for use as a directory only
// (O_PATH), and replacements there go through new files. The directory's path is `mapped`
// cut at its last "/" for the open and whole again after it, rather than a copy, so that the
// replacement's stack takes no room for a second path.
int open_parent_directory(const SystemCalls& calls, char* mapped, const char** name) {
  char* slash = std::strrchr(mapped, '/');
  *name = slash ? slash + 1 : mapped;
  const char* directory = slash == nullptr ? "." : slash == mapped ? "/" : mapped;
  const bool cut = slash != nullptr && slash != mapped;
  if (cut) *slash = '\0';
  int fd = open_retrying(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, calls);
  if (fd < 0 && errno == EACCES) {
    fd = open_retrying(directory, O_PATH | O_DIRECTORY | O_CLOEXEC, calls);
  }
  if (cut) *slash = '/';
  return fd;
}

}  // namespace

bool replace_file(const char* path, const void* data, size_t size, AfterCommit after_commit,
                  const SystemCalls& calls) {
  char mapped[kMappedPathRoom];
  if (!map_path_as_written(path, mapped, sizeof mapped) || mapped[0] == '\0') return false;
  // The directory is opened once, and the file looked at and replaced relative to it, so that
  // the directory's path is walked once rather than at every step.
  const char* name = mapped;
  int dir_fd = open_parent_directory(calls, mapped, &name);
  struct stat info;
  bool exists = dir_fd >= 0 && calls.fstatat(dir_fd, name, &info, 0) == 0;
  if (!exists && missing_as_written(errno)) {
    // Not there as written (the file, or a directory on the way): perhaps in another case.
    if (dir_fd >= 0) calls.close(dir_fd);
    match_path_case(mapped, sizeof mapped);
    dir_fd = open_parent_directory(calls, mapped, &name);
    exists = dir_fd >= 0 && calls.fstatat(dir_fd, name, &info, 0) == 0;
  }
  if (dir_fd < 0) return false;
  bool replaced =
      (!exists || S_ISREG(info.st_mode)) &&
      replace_through_new_file(calls, dir_fd, name, mapped, exists, data, size, after_commit);
  calls.close(dir_fd);
  return replaced;
}

}  // namespace keldrun::platform
