// SPDX-License-Identifier: MIT
// POSIX side of the door's failure channel (see failure_channel.h).
#include "platform/failure_channel.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace keldrun::platform {

void tell_host_of_failure(const char* text) {
  const char* named = std::getenv(kFailureChannelVariable);
  if (named == nullptr || *named == '\0') return;
  long descriptor = 0;
  for (const char* p = named; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || descriptor > 65535) return;
    descriptor = descriptor * 10 + (*p - '0');
  }
  int fd = static_cast<int>(descriptor);
  // Only a pipe: a descriptor that happens to be open on some file is never written.
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // A host that has gone away must not turn the door's exit status into a signal: the run
  // ends right after this, so SIGPIPE stays ignored.
  signal(SIGPIPE, SIG_IGN);
  auto write_all = [fd](const char* bytes, size_t count) {
    while (count > 0) {
      ssize_t put = write(fd, bytes, count);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;
      bytes += put;
      count -= static_cast<size_t>(put);
    }
  };
  write_all(text, std::strlen(text));
  write_all("\n", 1);
}

}  // namespace keldrun::platform
