// POSIX implementation of the door's files: buffered reads with DOS text-mode rules, raw
// offsets, and whole-file replacement through an exclusive temporary file and rename.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/path_map.h"

namespace keldrun::platform {
namespace {

constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kControlZ = 26;

// Makes the buffer hold the byte at file.pos. False at the end of the file or on error.
bool fill_buffer_at_pos(File& file) {
  if (file.pos >= file.buffer_start && file.pos < file.buffer_start + file.buffer_len) return true;
  ssize_t got;
  do {
    got = pread(file.fd, file.buffer, File::kBufferSize, file.pos);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    file.read_error = true;
    file.buffer_len = 0;
    return false;
  }
  file.buffer_start = file.pos;
  file.buffer_len = static_cast<int32_t>(got);
  return got > 0;
}

}  // namespace

bool file_open_read(File& file, const char* path, FileMode mode) {
  file_close(file);
  char mapped[kMappedPathRoom];
  if (!map_path(path, mapped, sizeof mapped)) return false;
  int fd;
  do {
    fd = open(mapped, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
    close(fd);
    return false;
  }
  file.fd = fd;
  file.mode = mode;
  file.pos = 0;
  file.length = static_cast<int32_t>(info.st_size);
  file.buffer_start = 0;
  file.buffer_len = 0;
  file.read_error = false;
  return true;
}

bool file_is_open(const File& file) {
  return file.fd >= 0;
}

long file_read(File& file, void* destination, size_t count) {
  if (file.fd < 0) return -1;
  auto* out = static_cast<unsigned char*>(destination);
  size_t delivered = 0;
  while (delivered < count) {
    if (!fill_buffer_at_pos(file)) {
      if (file.read_error) return -1;
      break;
    }
    const unsigned char* from = file.buffer + (file.pos - file.buffer_start);
    int32_t available = file.buffer_start + file.buffer_len - file.pos;
    if (file.mode == FileMode::kBinary) {
      size_t take = count - delivered;
      if (take > static_cast<size_t>(available)) take = static_cast<size_t>(available);
      std::memcpy(out + delivered, from, take);
      delivered += take;
      file.pos += static_cast<int32_t>(take);
      continue;
    }
    int32_t used = 0;
    bool text_ended = false;
    while (used < available && delivered < count) {
      unsigned char byte = from[used];
      if (byte == kControlZ) {
        text_ended = true;
        break;
      }
      ++used;
      if (byte != kCarriageReturn) out[delivered++] = byte;
    }
    file.pos += used;
    if (text_ended) break;
  }
  return static_cast<long>(delivered);
}

char* file_gets(File& file, char* destination, int size) {
  if (size <= 0) return nullptr;
  int stored = 0;
  while (stored < size - 1) {
    char byte;
    long got = file_read(file, &byte, 1);
    if (got <= 0) break;
    destination[stored++] = byte;
    if (byte == '\n') break;
  }
  destination[stored] = '\0';
  return stored > 0 ? destination : nullptr;
}

bool file_seek(File& file, int32_t offset) {
  if (file.fd < 0 || offset < 0) return false;
  file.pos = offset;
  return true;
}

int32_t file_tell(const File& file) {
  return file.pos;
}

int32_t file_length(const File& file) {
  return file.length;
}

void file_close(File& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.buffer_len = 0;
}

bool file_exists(const char* path) {
  char mapped[kMappedPathRoom];
  if (!map_path(path, mapped, sizeof mapped)) return false;
  struct stat info;
  return stat(mapped, &info) == 0 && S_ISREG(info.st_mode) && access(mapped, R_OK) == 0;
}

bool replace_file(const char* path, const void* data, size_t size) {
  char mapped[kMappedPathRoom];
  if (!map_path(path, mapped, sizeof mapped)) return false;
  struct stat info;
  if (stat(mapped, &info) == 0 && !S_ISREG(info.st_mode)) return false;
  char temporary[kMappedPathRoom];
  const char* slash = std::strrchr(mapped, '/');
  int dir_len = slash ? static_cast<int>(slash - mapped + 1) : 0;
  int written = std::snprintf(temporary, sizeof temporary, "%.*s.keldrun-XXXXXX", dir_len, mapped);
  if (written < 0 || static_cast<size_t>(written) >= sizeof temporary) return false;
  int fd = mkstemp(temporary);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t put = write(fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(temporary, mapped) != 0) ok = false;
  if (!ok) unlink(temporary);
  return ok;
}

}  // namespace keldrun::platform
