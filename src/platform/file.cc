// SPDX-License-Identifier: MIT
// Reading the door's files (see file.h): opening a door path (in the held directory when it
// lies there), the reads with DOS text-mode rules through the window cache, raw offsets, and
// closing. The window cache is in file_windows.cc, the mapping of a large file and its guard
// in file_mapping.cc.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "format/dos_text.h"
#include "platform/door_open.h"
#include "platform/path_map.h"

namespace keldrun::platform {

bool File::open_from(const char* path, FileMode mode, FileReads reads, const HeldDirectory* held,
                     BufferPool* buffers, const SystemCalls& calls) {
  close();
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  char mapped[kMappedPathRoom];
  int fd = HeldDirectory::kNotInHeldDirectory;
  if (held != nullptr && held->is_held() && map_path_as_written(path, mapped, sizeof mapped)) {
    fd = held->open_file(mapped, kFlags);
    if (fd == -1) return false;
  }
  if (fd < 0) fd = open_door_path(path, kFlags, mapped, sizeof mapped, calls);
  if (fd < 0) return false;
  struct stat info;
  if (calls.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
    calls.close(fd);
    return false;
  }
  buffer_ = buffers != nullptr ? buffers->take()
                               : new (std::nothrow) unsigned char[BufferPool::kBufferSize];
  if (buffer_ == nullptr) {
    calls.close(fd);
    return false;
  }
  pool_ = buffers;
  calls_ = &calls;
  fd_ = fd;
  mode_ = mode;
  pos_ = 0;
  length_ = static_cast<int32_t>(info.st_size);
  buffer_start_ = 0;
  buffer_len_ = 0;
  window_at_ = 0;
  spare_start_ = 0;
  spare_len_ = 0;
  window_ = 0;
  window_reads_ = reads == FileReads::kSearches ? 0 : kNeverMapped;
  read_error_ = false;
  mapped_ = false;
  return true;
}

void File::close() {
  if (fd_ >= 0) calls_->close(fd_);
  release_buffer();
  fd_ = -1;
  buffer_len_ = 0;
  spare_len_ = 0;
}

// read, and with `to_newline` read_line, without the guard of a mapped file.
long File::read_unguarded(void* destination, size_t count, bool to_newline) {
  auto* out = static_cast<unsigned char*>(destination);
  size_t delivered = 0;
  last_carriage_return_ = -1;
  while (delivered < count) {
    if (!fill_window_at_pos()) {
      if (read_error_) return -1;
      break;
    }
    size_t available = 0;
    const unsigned char* from = window_bytes_at_pos(available);
    format::CopiedRun run = format::copy_dos_text(
        from, available, out + delivered, count - delivered, mode_ == FileMode::kText, to_newline);
    if (run.last_cr >= 0) last_carriage_return_ = pos_ + static_cast<int32_t>(run.last_cr);
    pos_ += static_cast<int32_t>(run.used);
    delivered += run.delivered;
    guarded_delivered_ = delivered;
    if (run.stopped) break;
  }
  return static_cast<long>(delivered);
}

long File::read_into(void* destination, size_t count, bool to_newline) {
  if (fd_ < 0) return -1;
  if (!mapped_) return read_unguarded(destination, count, to_newline);
  return read_guarded(destination, count, to_newline);
}

// gets without the guard of a mapped file.
size_t File::gets_unguarded(unsigned char* out, size_t room) {
  size_t stored = 0;
  bool stopped = false;
  while (!stopped && stored < room && fd_ >= 0 && fill_window_at_pos()) {
    size_t available = 0;
    const unsigned char* from = window_bytes_at_pos(available);
    format::CopiedRun run = format::copy_dos_text(from, available, out + stored, room - stored,
                                                  mode_ == FileMode::kText, true);
    pos_ += static_cast<int32_t>(run.used);
    stored += run.delivered;
    guarded_delivered_ = stored;
    stopped = run.stopped;
  }
  return stored;
}

long File::read(void* destination, size_t count) {
  return read_into(destination, count, false);
}

long File::read_line(void* destination, size_t count) {
  return read_into(destination, count, true);
}

char* File::gets(char* destination, int size) {
  if (size <= 0) return nullptr;
  // The same bytes as reading one byte at a time with read up to a line feed.
  auto* out = reinterpret_cast<unsigned char*>(destination);
  size_t room = static_cast<size_t>(size - 1);
  size_t stored = mapped_ ? gets_guarded(out, room) : gets_unguarded(out, room);
  destination[stored] = '\0';
  return stored > 0 ? destination : nullptr;
}

bool File::skip_whole_line(int size, char& first) {
  // Only the window in use, as fill_window_at_pos would find it: no read, no swap, and no
  // mapped bytes outside the guard.
  if (size <= 1 || fd_ < 0 || mapped_ || pos_ < buffer_start_ ||
      pos_ >= buffer_start_ + buffer_len_) {
    return false;
  }
  size_t available = 0;
  const unsigned char* from = window_bytes_at_pos(available);
  // gets takes at most size - 1 bytes (a CR dropped counts among them): a line feed within
  // them ends the piece, whatever CR bytes come before it.
  const size_t span = std::min(available, static_cast<size_t>(size - 1));
  const void* line_feed = std::memchr(from, '\n', span);
  if (line_feed == nullptr) return false;
  const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(line_feed) - from) + 1;
  size_t at = 0;
  if (mode_ == FileMode::kText) {
    if (std::memchr(from, format::kControlZ, end) != nullptr) return false;
    while (from[at] == format::kCarriageReturn) ++at;  // the line feed ends this at the latest
  }
  first = static_cast<char>(from[at]);
  pos_ += static_cast<int32_t>(end);
  return true;
}

bool File::seek(int32_t offset) {
  if (fd_ < 0 || offset < 0) return false;
  pos_ = offset;
  return true;
}

bool file_exists(const char* path, const SystemCalls& calls) {
  char mapped[kMappedPathRoom];
  if (!map_path_as_written(path, mapped, sizeof mapped) || mapped[0] == '\0') return false;
  struct stat info;
  if (calls.fstatat(AT_FDCWD, mapped, &info, 0) != 0) {
    if (!missing_as_written(errno)) return false;
    match_path_case(mapped, sizeof mapped);
    if (calls.fstatat(AT_FDCWD, mapped, &info, 0) != 0) return false;
  }
  return S_ISREG(info.st_mode) && calls.access(mapped, R_OK) == 0;
}

}  // namespace keldrun::platform
