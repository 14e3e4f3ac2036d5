// SPDX-License-Identifier: MIT
// Non-blocking opens of the tools' input files, refused unless they are regular files.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keldrun::platform {

// Opens input files read-only and accepts them only when fstat on the open descriptor shows a
// regular file. open_regular_file does this for the stream, the whole-file read and
// RegularFileReader alike; failures come back in the return value, with a text in `error`.
int open_regular_file(const std::string& path, std::string& error) {
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting before fstat can reject
    // it.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    close(fd);
    return -1;
  }
  // Reads of a regular file never block; the flag is cleared so that none reports EAGAIN.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* open_regular_stream(const std::string& path, std::string& error) {
  int fd = open_regular_file(path, error);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    // fdopen owns the descriptor only on success, so it is closed here, after errno is read, since
    // close may change it.
    error = std::strerror(errno);
    close(fd);
  }
  return file;
}

bool read_regular_file(const std::string& path, std::string& contents, std::string& error) {
  int fd = open_regular_file(path, error);
  if (fd < 0) return false;
  // A failed open leaves the old contents; a read that fails later leaves the bytes read so far.
  contents.clear();
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    contents.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) close(fd_);
}

bool RegularFileReader::open(const std::string& path, std::string& error) {
  fd_ = open_regular_file(path, error);
  if (fd_ < 0) return false;
  struct stat info;
  if (fstat(fd_, &info) != 0) {
    error = std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return false;
  }
  // The size as of the open; later growth does not update it.
  size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

long RegularFileReader::read(void* destination, std::size_t count, std::string& error) {
  for (;;) {
    ssize_t got = ::read(fd_, destination, count);
    // May be less than `count`; 0 for a nonzero `count` means end of file.
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error = std::strerror(errno);
      return -1;
    }
  }
}

long RegularFileReader::read_at(void* destination, std::size_t count, uint64_t offset,
                                std::string& error) const {
  for (;;) {
    // pread leaves the descriptor's offset alone, so these calls do not disturb a sequence of
    // read() calls.
    ssize_t got = ::pread(fd_, destination, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error = std::strerror(errno);
      return -1;
    }
  }
}

}  // namespace keldrun::platform
