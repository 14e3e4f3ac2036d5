// SPDX-License-Identifier: MIT
// POSIX side of the held directory (see held_directory.h): the directory opened once, files
// opened relative to it, and the generation tags of directories.
#include "platform/held_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/directory_generation.h"
#include "platform/door_open.h"

namespace keldrun::platform {
namespace {

// The mapped path of `door_dir` (or of its generation `which`), ending with "/".
bool mapped_directory(const char* door_dir, Generation which, char* out, size_t size) {
  if (!map_path_as_written(door_dir, out, size) || out[0] == '\0') return false;
  size_t len = std::strlen(out);
  if (out[len - 1] != '/') return false;  // a directory value ends with its separator
  if (which == Generation::kLive) return true;
  out[len - 1] = '\0';
  const char* suffix = which == Generation::kPrevious ? kPreviousSuffix : kNextSuffix;
  int written = std::snprintf(out + len - 1, size - (len - 1), "%s/", suffix);
  return written > 0 && static_cast<size_t>(written) < size - (len - 1);
}

int open_directory(const SystemCalls& calls, char* mapped, size_t size, int extra_flags = 0) {
  const int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags;
  int fd = open_retrying(mapped, kFlags, calls);
  if (fd < 0 && missing_as_written(errno)) {
    char matched[kMappedPathRoom];
    std::memcpy(matched, mapped, std::strlen(mapped) + 1);
    match_path_case(matched, sizeof matched);
    if (std::strcmp(matched, mapped) != 0 && std::strlen(matched) < size) {
      fd = open_retrying(matched, kFlags, calls);
    }
  }
  return fd;
}

uint16_t tag_of_descriptor(const SystemCalls& calls, int fd) {
  struct stat info;
  if (calls.fstat(fd, &info) != 0) return 0;
  return generation_tag_of(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                           static_cast<int64_t>(info.st_mtim.tv_sec),
                           static_cast<int64_t>(info.st_mtim.tv_nsec));
}

}  // namespace

int HeldDirectory::open_file(const char* mapped, int flags) const {
  if (fd_ < 0 || std::strncmp(mapped, prefix_, prefix_len_) != 0) return kNotInHeldDirectory;
  const char* name = mapped + prefix_len_;
  if (name[0] == '\0' || std::strchr(name, '/') != nullptr) return kNotInHeldDirectory;
  int fd;
  do {
    fd = calls_->openat(fd_, name, flags, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != ENOENT) return fd;
  // A name the directory holds in another case is matched in the held directory itself, never
  // along the path, which may name another generation by now.
  char found[256];
  if (!match_name_in_directory(fd_, name, found, sizeof found)) {
    errno = ENOENT;
    return -1;
  }
  do {
    fd = calls_->openat(fd_, found, flags, 0);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes `fd`, a directory of `door_dir`, the held one.
bool HeldDirectory::hold_descriptor(const char* door_dir, int fd, uint16_t tag) {
  char prefix[kMappedPathRoom];
  // Paths are compared as the door builds them, that is as written.
  if (!mapped_directory(door_dir, Generation::kLive, prefix, sizeof prefix)) {
    calls_->close(fd);
    return false;
  }
  release();
  std::memcpy(prefix_, prefix, std::strlen(prefix) + 1);
  fd_ = fd;
  prefix_len_ = std::strlen(prefix_);
  tag_ = tag;
  return true;
}

bool HeldDirectory::hold(const char* door_dir, Generation which) {
  release();
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return false;
  int fd = open_directory(*calls_, mapped, sizeof mapped);
  if (fd < 0) return false;
  return hold_descriptor(door_dir, fd, tag_of_descriptor(*calls_, fd));
}

bool HeldDirectory::hold_if(const char* door_dir, Generation which, uint16_t tag,
                            const char* const* files, size_t count) {
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return false;
  // Without its final separator, so that a symbolic link in the generation's place is not
  // followed.
  size_t len = std::strlen(mapped);
  if (len > 1) mapped[len - 1] = '\0';
  int fd = open_directory(*calls_, mapped, sizeof mapped, O_NOFOLLOW);
  if (fd < 0) return false;
  bool complete = tag_of_descriptor(*calls_, fd) == tag;
  for (size_t n = 0; n < count && complete; ++n) {
    struct stat info;
    complete =
        calls_->fstatat(fd, files[n], &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  }
  if (!complete) {
    calls_->close(fd);
    return false;
  }
  return hold_descriptor(door_dir, fd, tag);
}

void HeldDirectory::release() {
  if (fd_ >= 0) calls_->close(fd_);
  fd_ = -1;
  prefix_len_ = 0;
  tag_ = 0;
}

uint16_t directory_tag(const char* door_dir, Generation which, const SystemCalls& calls) {
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return 0;
  int fd = open_directory(calls, mapped, sizeof mapped);
  if (fd < 0) return 0;
  uint16_t tag = tag_of_descriptor(calls, fd);
  calls.close(fd);
  return tag;
}

}  // namespace keldrun::platform
