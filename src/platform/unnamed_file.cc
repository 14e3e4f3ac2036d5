// SPDX-License-Identifier: MIT
// POSIX side of the unnamed files (see unnamed_file.h): linkat by descriptor or by /proc.
#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace keldrun::platform {

int link_unnamed_file(int fd, int dir_fd, const char* name, const SystemCalls& calls) {
  if (calls.linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
  // A taken name would stop the /proc way too, so it is reported at once.
  if (errno == EEXIST) return EEXIST;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  // Without AT_SYMLINK_FOLLOW linkat would take the /proc symlink itself, not the open file behind
  // it.
  if (calls.linkat(AT_FDCWD, self, dir_fd, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno == ENOENT ? ENOSYS : errno;
}

bool hidden_name_of(const char* name, const char* suffix, char* out, std::size_t size) {
  const std::size_t name_length = std::strlen(name);
  const std::size_t suffix_length = std::strlen(suffix);
  if (size == 0) return false;
  // The NUL needs a byte too: "a.db" with ".keldrun-new" makes 1 + 4 + 12 = 17 characters, so size
  // 17 is refused and 18 fits.
  if (name_length >= size || 1 + name_length + suffix_length >= size) {
    out[0] = '\0';
    return false;
  }
  out[0] = '.';
  std::memcpy(out + 1, name, name_length);
  std::memcpy(out + 1 + name_length, suffix, suffix_length + 1);
  return true;
}

bool link_name_of(const char* name, char* out, std::size_t size) {
  return hidden_name_of(name, kLinkNameSuffix, out, size);
}

int link_unnamed_file_over_stale(int fd, int dir_fd, const char* name, const SystemCalls& calls) {
  int error = link_unnamed_file(fd, dir_fd, name, calls);
  if (error != EEXIST) return error;
  // Its result is not needed: if the name stays, the second link returns EEXIST.
  calls.unlinkat(dir_fd, name, 0);
  return link_unnamed_file(fd, dir_fd, name, calls);
}

bool lacks_unnamed_files(int error) {
  // EISDIR comes from a kernel that does not know O_TMPFILE and sees a directory opened for
  // writing.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace keldrun::platform
