// SPDX-License-Identifier: MIT
// The system's own entries of the system-call table (see system_calls.h).
#include "platform/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace keldrun::platform {

namespace {

int start_writeback(int fd, off_t offset, off_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  // This flag starts the writeout but writes no file metadata and promises nothing after a crash,
  // so StagedFile::finish still needs its fsync.
  return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
  // Reported as success, since skipping the advice loses nothing: the later fsync writes the
  // bytes.
  return 0;
#endif
}

}  // namespace

// constinit fills the table before constructors of static objects can run and use it. open and
// openat need lambdas because both are variadic and do not convert to the fixed-argument pointer
// types.
constinit const SystemCalls kPosixSystemCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openat = [](int dir_fd, const char* path, int flags,
                 mode_t mode) { return ::openat(dir_fd, path, flags, mode); },
    .close = ::close,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .access = ::access,
    .fsync = ::fsync,
    .ftruncate = ::ftruncate,
    .fchmod = ::fchmod,
    .futimens = ::futimens,
    .flock = ::flock,
    .renameat = ::renameat,
    .renameat2 = ::renameat2,
    .linkat = ::linkat,
    .unlinkat = ::unlinkat,
    .mkostemp = ::mkostemp,
    .mmap = ::mmap,
    .munmap = ::munmap,
    .start_writeback = start_writeback,
};

}  // namespace keldrun::platform
