// SPDX-License-Identifier: MIT
// POSIX side of the caller's connection (see caller_line.h): fstat, poll, read, write.
#include "platform/caller_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keldrun::platform {

bool is_open_socket(int fd, std::string& reason) {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    reason = "not open";
    return false;
  }
  if (!S_ISSOCK(status.st_mode)) {
    reason = "not a socket";
    return false;
  }
  return true;
}

bool is_terminal(int fd) {
  return isatty(fd) == 1;
}

void close_descriptor(int fd) {
  close(fd);
}

void keep_from_children(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

WaitResult wait_readable(int fd, double timeout_seconds) {
  struct pollfd watched {};
  watched.fd = fd;
  watched.events = POLLIN;
  struct timespec limit {};
  struct timespec* limit_or_none = nullptr;
  if (timeout_seconds >= 0) {
    double seconds = timeout_seconds > 86400.0 ? 86400.0 : timeout_seconds;
    limit.tv_sec = static_cast<time_t>(seconds);
    limit.tv_nsec = static_cast<long>((seconds - static_cast<double>(limit.tv_sec)) * 1e9);
    limit_or_none = &limit;
  }
  // SIGHUP is blocked outside this wait (hang_up.h), so a hang-up that arrives just before
  // it is delivered here and ends the wait instead of being missed.
  sigset_t during_wait;
  sigprocmask(SIG_BLOCK, nullptr, &during_wait);
  sigdelset(&during_wait, SIGHUP);
  int ready = ppoll(&watched, 1, limit_or_none, &during_wait);
  if (ready < 0) return WaitResult::kInterrupted;
  if (ready == 0) return WaitResult::kTimedOut;
  return WaitResult::kReadable;  // data, end of input, a hang-up or an error: read tells
}

long read_some(int fd, char* bytes, std::size_t room, std::string& reason) {
  ssize_t got = read(fd, bytes, room);
  if (got >= 0) return static_cast<long>(got);
  if (errno == EINTR) return -2;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
  reason = std::strerror(errno);
  return -1;
}

bool write_all(int fd, const char* bytes, std::size_t count) {
  // What kind of descriptor it is does not change between the pieces of one write.
  struct stat status {};
  const bool on_socket = fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
  while (count > 0) {
    ssize_t put = on_socket ? send(fd, bytes, count, MSG_NOSIGNAL) : write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd watched {};
      watched.fd = fd;
      watched.events = POLLOUT;
      poll(&watched, 1, 1000);
      continue;
    }
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace keldrun::platform
