// SPDX-License-Identifier: MIT
// The system calls of the platform's file code, reached through one table of function
// pointers, so that a test can hand the code a table of its own whose entries fail as a disk
// or a file system does (EIO, ENOSPC, ENOSYS, EXDEV, no unnamed files, no name exchange) and
// see every fallback run. The door's and the tools' code use kPosixSystemCalls, the system's
// own; a table is never changed once made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>

namespace keldrun::platform {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int dir_fd, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*fstat)(int fd, struct stat* info);
  int (*fstatat)(int dir_fd, const char* path, struct stat* info, int flags);
  int (*access)(const char* path, int mode);
  int (*fsync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*fchmod)(int fd, mode_t mode);
  int (*futimens)(int fd, const struct timespec times[2]);
  int (*flock)(int fd, int operation);
  int (*renameat)(int from_dir, const char* from, int to_dir, const char* to);
  int (*renameat2)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*unlinkat)(int dir_fd, const char* path, int flags);
  int (*mkostemp)(char* name_template, int flags);
  void* (*mmap)(void* at, size_t length, int protection, int flags, int fd, off_t offset);
  int (*munmap)(void* at, size_t length);
  // Starts writing the file's bytes [offset, offset + length) to the disk without waiting for
  // them (advice: a large file then needs less of its sync at the end). 0 where the system has
  // no such call.
  int (*start_writeback)(int fd, off_t offset, off_t length);
};

// The system's own calls.
extern const SystemCalls kPosixSystemCalls;

}  // namespace keldrun::platform
