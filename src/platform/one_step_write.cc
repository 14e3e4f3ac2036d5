// SPDX-License-Identifier: MIT
// POSIX side of the steps of writing a file in one step (see one_step_write.h).
#include "platform/one_step_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/unnamed_file.h"

namespace keldrun::platform {

bool write_all(const SystemCalls& calls, int fd, const void* bytes, size_t size, off_t offset) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  size_t done = 0;
  while (done < size) {
    ssize_t put = calls.pwrite(fd, from + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

int create_unnamed_file(const SystemCalls& calls, int dir_fd, const char* directory, mode_t mode,
                        TemporaryMode how) {
  int fd = calls.openat(dir_fd, directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  // A file others may read (a tool's output the door reads under another user) gets its
  // mode whatever the umask.
  if (fd >= 0 && how == TemporaryMode::kExact) calls.fchmod(fd, mode);
  return fd;
}

int create_named_file(const SystemCalls& calls, char* name_template, mode_t mode,
                      TemporaryMode how) {
  // mkostemp creates the file with O_EXCL under a name no other file has, mode 0600.
  int fd = calls.mkostemp(name_template, O_CLOEXEC);
  if (fd >= 0 && how == TemporaryMode::kExact) calls.fchmod(fd, mode);
  return fd;
}

void remove_stale_link_name(const SystemCalls& calls, int dir_fd, const char* link_name) {
  int fd = calls.openat(dir_fd, link_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return;  // nearly always: there is none
  struct stat found;
  struct stat now;
  if (calls.fstat(fd, &found) == 0 && S_ISREG(found.st_mode) &&
      calls.flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      calls.fstatat(dir_fd, link_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == found.st_dev && now.st_ino == found.st_ino) {
    calls.unlinkat(dir_fd, link_name, 0);
  }
  calls.close(fd);
}

int link_temporary(const SystemCalls& calls, int fd, int dir_fd, const char* link_name,
                   StaleLinkName stale) {
  if (stale == StaleLinkName::kRemove) {
    return link_unnamed_file_over_stale(fd, dir_fd, link_name, calls);
  }
  remove_stale_link_name(calls, dir_fd, link_name);
  return link_unnamed_file(fd, dir_fd, link_name, calls);
}

namespace {

bool kept_by(AfterCommit after_commit) {
  return after_commit == nullptr || after_commit();
}

}  // namespace

Placed exchange_into_place(const SystemCalls& calls, int dir_fd, const char* temporary,
                           const char* name, AfterCommit after_commit) {
  if (calls.renameat2(dir_fd, temporary, dir_fd, name, RENAME_EXCHANGE) != 0) {
    return Placed::kFailed;
  }
  if (kept_by(after_commit)) return Placed::kKept;
  calls.renameat2(dir_fd, temporary, dir_fd, name, RENAME_EXCHANGE);
  return Placed::kRefused;
}

Placed rename_into_place(const SystemCalls& calls, int dir_fd, const char* temporary,
                         const char* name, bool existed, AfterCommit after_commit) {
  if (calls.renameat(dir_fd, temporary, dir_fd, name) != 0) return Placed::kFailed;
  if (kept_by(after_commit)) return Placed::kKept;
  if (!existed) calls.unlinkat(dir_fd, name, 0);
  return Placed::kRefused;
}

bool put_in_place(const SystemCalls& calls, int dir_fd, const char* temporary, const char* name,
                  bool exchange, bool existed, AfterCommit after_commit) {
  if (exchange) {
    const Placed placed = exchange_into_place(calls, dir_fd, temporary, name, after_commit);
    if (placed != Placed::kFailed) {
      calls.unlinkat(dir_fd, temporary, 0);  // the old file, or the refused new one
      return placed == Placed::kKept;
    }
  }
  // No file to exchange with (or no exchange on this file system): a plain rename. When the
  // temporary name itself was taken away meanwhile, this fails too.
  return rename_into_place(calls, dir_fd, temporary, name, existed, after_commit) == Placed::kKept;
}

}  // namespace keldrun::platform
