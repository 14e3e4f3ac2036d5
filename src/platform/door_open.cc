// SPDX-License-Identifier: MIT
// POSIX side of opening the door's paths (see door_open.h).
#include "platform/door_open.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/path_map.h"

namespace keldrun::platform {

bool missing_as_written(int error) {
  return error == ENOENT || error == ENOTDIR;
}

int open_retrying(const char* path, int flags, const SystemCalls& calls) {
  int fd;
  do {
    fd = calls.open(path, flags, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// The case-insensitive second try of open_door_path, in a frame of its own so that the
// usual run, whose paths open as written, never touches its stack.
[[gnu::noinline]] int open_matching_case(char* mapped, size_t mapped_size, int flags,
                                         const SystemCalls& calls) {
  int first_error = errno;
  char matched[kMappedPathRoom];
  std::memcpy(matched, mapped, std::strlen(mapped) + 1);
  match_path_case(matched, sizeof matched);
  if (std::strcmp(matched, mapped) == 0 || std::strlen(matched) >= mapped_size) {
    errno = first_error;
    return -1;
  }
  std::memcpy(mapped, matched, std::strlen(matched) + 1);
  return open_retrying(mapped, flags, calls);
}

}  // namespace

int open_door_path(const char* path, int flags, char* mapped, size_t mapped_size,
                   const SystemCalls& calls) {
  if (!map_path_as_written(path, mapped, mapped_size) || mapped[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  int fd = open_retrying(mapped, flags, calls);
  if (fd >= 0 || !missing_as_written(errno)) return fd;
  return open_matching_case(mapped, mapped_size, flags, calls);
}

}  // namespace keldrun::platform
