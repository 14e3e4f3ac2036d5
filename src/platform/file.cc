// POSIX implementation of the door's files: buffered reads with DOS text-mode rules, raw
// offsets, and whole-file replacement through an exclusive temporary file that takes the
// old file's place in one step.
#include "platform/file.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/directory_generation.h"
#include "platform/path_map.h"
#include "platform/unnamed_file.h"

namespace keldrun::platform {
namespace {

constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kControlZ = 26;

// The buffer pool: enough for every file the door has open at once (the catalogue, a
// database, its index, the two white-pages files), page-aligned so that a window of
// kFirstWindow bytes is one page. Taken lowest first, so that files opened one after the
// other reuse the same pages. Beyond the pool a buffer comes from the heap. The pool has a
// section of its own: its page alignment then leaves the small variables of this file
// beside those of the other files, on a page the run touches anyway, instead of moving them
// onto a page of their own.
constexpr int kPooledBuffers = 8;
[[gnu::section(".bss.keldrun_buffer_pool")]] alignas(
    4096) unsigned char buffer_pool[kPooledBuffers][File::kBufferSize];
bool buffer_taken[kPooledBuffers];

unsigned char* take_buffer() {
  for (int i = 0; i < kPooledBuffers; ++i) {
    if (!buffer_taken[i]) {
      buffer_taken[i] = true;
      return buffer_pool[i];
    }
  }
  return new (std::nothrow) unsigned char[File::kBufferSize];
}

void give_back_buffer(unsigned char* buffer) {
  for (int i = 0; i < kPooledBuffers; ++i) {
    if (buffer == buffer_pool[i]) {
      buffer_taken[i] = false;
      return;
    }
  }
  delete[] buffer;
}

// Reads from a mapped file run under a guard: a page of the file that is gone (the file
// shrank after it was mapped) raises SIGBUS, whose handler returns to the guarded read, which
// then ends there as a read call ends at the end of a shrunk file: with the bytes delivered
// before it, the file read to its end. Outside a guarded read the signal keeps its usual
// effect.
sigjmp_buf* active_read_guard = nullptr;
bool bus_error_handler_installed = false;
// The bytes a guarded read has delivered so far (volatile: read again after the return from
// the handler).
volatile size_t guarded_delivered = 0;

void on_bus_error(int signal_number) {
  if (active_read_guard != nullptr) siglongjmp(*active_read_guard, 1);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Installs the SIGBUS handler once; false when it cannot be installed (the file is then read
// rather than mapped).
bool install_bus_error_handler() {
  if (bus_error_handler_installed) return true;
  struct sigaction action = {};
  action.sa_handler = on_bus_error;
  // Not blocked while handled: the guard's return leaves the handler without restoring the
  // signal mask, and a later fault must find the signal deliverable.
  action.sa_flags = SA_NODEFER;
  sigemptyset(&action.sa_mask);
  bus_error_handler_installed = sigaction(SIGBUS, &action, nullptr) == 0;
  return bus_error_handler_installed;
}

// Window reads of a large file before it is mapped instead: a look-up that reads a few
// windows is served more cheaply by read calls (a mapping costs its own calls, and a page
// fault and page table for each part touched); one that keeps coming back, by the mapping.
constexpr int32_t kWindowReadsBeforeMapping = 8;
constexpr int32_t kNeverMapped = -1;  // window_reads of a file opened for scattered reads

// Maps the whole of the open file read-only in place of its buffer, from now on its one
// window; false (nothing changed) when it cannot be mapped.
bool switch_to_mapping(File& file) {
  if (!install_bus_error_handler()) return false;
  void* at = mmap(nullptr, static_cast<size_t>(file.length), PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (at == MAP_FAILED) return false;
  give_back_buffer(file.buffer);
  file.buffer = static_cast<unsigned char*>(at);
  file.mapped = true;
  file.buffer_start = 0;
  file.buffer_len = file.length;
  file.window_at = 0;
  file.spare_len = 0;
  return true;
}

bool window_holds(int32_t start, int32_t len, int32_t pos) {
  return pos >= start && pos < start + len;
}

// Makes the window in use hold the byte at file.pos. False at the end of the file or on
// error.
bool fill_buffer_at_pos(File& file) {
  if (window_holds(file.buffer_start, file.buffer_len, file.pos)) return true;
  if (file.mapped) return false;  // the whole file is the window: past its end
  // A file read whole when it was opened has nothing past its end to read.
  if (file.buffer_start == 0 && file.buffer_len == file.length && file.pos >= file.length &&
      file.length < File::kBufferSize) {
    return false;
  }
  constexpr int32_t kHalf = File::kBufferSize / 2;
  int32_t ask = File::kBufferSize;
  int32_t from = file.pos;
  if (file.length > File::kBufferSize) {
    if (file.window_reads != kNeverMapped && ++file.window_reads > kWindowReadsBeforeMapping) {
      if (switch_to_mapping(file)) return file.pos < file.length;
      file.window_reads = kNeverMapped;  // not tried again at every later read
    }
    bool straight_on = file.buffer_len > 0 && file.pos == file.buffer_start + file.buffer_len;
    // The window in use becomes the spare; the new one goes where the spare was.
    std::swap(file.buffer_start, file.spare_start);
    std::swap(file.buffer_len, file.spare_len);
    file.window_at = kHalf - file.window_at;
    if (window_holds(file.buffer_start, file.buffer_len, file.pos)) return true;
    if (straight_on) {
      file.window = std::min(2 * file.window, kHalf);
    } else {
      file.window = File::kFirstWindow;
      from = std::max(0, file.pos - File::kFirstWindow / 4);
    }
    ask = file.window;
  }
  ssize_t got;
  do {
    got = pread(file.fd, file.buffer + file.window_at, static_cast<size_t>(ask), from);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    file.read_error = true;
    file.buffer_len = 0;
    return false;
  }
  file.buffer_start = from;
  file.buffer_len = static_cast<int32_t>(got);
  return window_holds(file.buffer_start, file.buffer_len, file.pos);
}

// The bytes of the window in use from file.pos on, after fill_buffer_at_pos.
const unsigned char* window_bytes_at_pos(const File& file, size_t& available) {
  available = static_cast<size_t>(file.buffer_start + file.buffer_len - file.pos);
  return file.buffer + file.window_at + (file.pos - file.buffer_start);
}

// True when an open or stat of a path failed because the path does not exist as written,
// so that a case-insensitive match of its components may find it.
bool missing_as_written(int error) {
  return error == ENOENT || error == ENOTDIR;
}

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The case-insensitive second try of open_door_path, in a frame of its own so that the
// usual run, whose paths open as written, never touches its stack.
[[gnu::noinline]] int open_matching_case(char* mapped, size_t mapped_size, int flags) {
  int first_error = errno;
  char matched[kMappedPathRoom];
  std::memcpy(matched, mapped, std::strlen(mapped) + 1);
  match_path_case(matched, sizeof matched);
  if (std::strcmp(matched, mapped) == 0 || std::strlen(matched) >= mapped_size) {
    errno = first_error;
    return -1;
  }
  std::memcpy(mapped, matched, std::strlen(matched) + 1);
  return open_retrying(mapped, flags);
}

// Opens the door path `path` with `flags`: first as written, then, when it does not exist
// so, with its components matched without regard to case. `mapped` receives the path that
// was tried last.
int open_door_path(const char* path, int flags, char* mapped, size_t mapped_size) {
  if (!map_path_as_written(path, mapped, mapped_size) || mapped[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  int fd = open_retrying(mapped, flags);
  if (fd >= 0 || !missing_as_written(errno)) return fd;
  return open_matching_case(mapped, mapped_size, flags);
}

// What copy_bytes did with one stretch of the buffer.
struct CopiedRun {
  size_t used = 0;       // raw bytes consumed from the buffer
  size_t delivered = 0;  // bytes placed in the destination
  bool stopped = false;  // the text ended (Ctrl-Z) or, when asked for, a line feed was placed
  long last_cr = -1;     // where among the raw bytes consumed the last CR dropped stood
};

// Copies from `available` buffered bytes at `from` into `out` (at most `room` bytes placed,
// at most `room` raw bytes taken), text mode dropping CR bytes and stopping before a Ctrl-Z,
// and with `to_newline` stopping after the first line feed. Called again by its callers
// while they have room, it gives the same result as taking the bytes one at a time; memchr
// finds the next byte that matters.
CopiedRun copy_bytes(const unsigned char* from, size_t available, unsigned char* out, size_t room,
                     bool text, bool to_newline) {
  CopiedRun run;
  size_t span = std::min(available, room);
  if (text && to_newline) {
    // The usual case, a whole line ending in CR LF with no other CR and no Ctrl-Z in it:
    // delivered as the loop below would, with three looks instead of six.
    if (const void* nl = std::memchr(from, '\n', span)) {
      const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(nl) - from) + 1;
      if (end >= 2 && from[end - 2] == kCarriageReturn &&
          std::memchr(from, kControlZ, end) == nullptr &&
          std::memchr(from, kCarriageReturn, end - 2) == nullptr) {
        std::memcpy(out, from, end - 2);
        out[end - 2] = '\n';
        run.used = end;
        run.delivered = end - 1;
        run.stopped = true;
        run.last_cr = static_cast<long>(end - 2);
        return run;
      }
    }
  }
  if (text) {
    // At most `span` raw bytes are taken in one call (the caller calls again while its
    // destination has room), so one look for the rare Ctrl-Z covers them all.
    if (const void* z = std::memchr(from, kControlZ, span)) {
      span = static_cast<size_t>(static_cast<const unsigned char*>(z) - from);
      run.stopped = true;
    }
  }
  while (run.used < span) {
    const unsigned char* p = from + run.used;
    size_t limit = span - run.used;
    if (to_newline) {
      if (const void* nl = std::memchr(p, '\n', limit)) {
        limit = static_cast<size_t>(static_cast<const unsigned char*>(nl) - p) + 1;
        if (!text || std::memchr(p, kCarriageReturn, limit) == nullptr) {
          std::memcpy(out + run.delivered, p, limit);
          run.used += limit;
          run.delivered += limit;
          run.stopped = true;
          return run;
        }
      }
    }
    size_t take = limit;
    bool carriage_return = false;
    if (text) {
      if (const void* cr = std::memchr(p, kCarriageReturn, limit)) {
        take = static_cast<size_t>(static_cast<const unsigned char*>(cr) - p);
        carriage_return = true;
      }
    }
    std::memcpy(out + run.delivered, p, take);
    run.used += take;
    run.delivered += take;
    if (carriage_return) run.last_cr = static_cast<long>(run.used++);
  }
  return run;
}

// The directory held for the run: its descriptor, its path as mapped (ending with "/") and
// its generation tag.
int held_fd = -1;
char held_prefix[kMappedPathRoom];
size_t held_prefix_len = 0;
uint16_t held_tag = 0;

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

int open_directory(char* mapped, size_t size, int extra_flags = 0) {
  const int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags;
  int fd = open_retrying(mapped, kFlags);
  if (fd < 0 && missing_as_written(errno)) {
    char matched[kMappedPathRoom];
    std::memcpy(matched, mapped, std::strlen(mapped) + 1);
    match_path_case(matched, sizeof matched);
    if (std::strcmp(matched, mapped) != 0 && std::strlen(matched) < size) {
      fd = open_retrying(matched, kFlags);
    }
  }
  return fd;
}

uint16_t tag_of_descriptor(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return 0;
  return generation_tag_of(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                           static_cast<int64_t>(info.st_mtim.tv_sec),
                           static_cast<int64_t>(info.st_mtim.tv_nsec));
}

constexpr int kNotInHeldDirectory = -2;

// Opens `mapped` relative to the held directory when it lies directly in it; -1 when it
// cannot be opened there, kNotInHeldDirectory when it lies elsewhere.
int open_in_held_directory(const char* mapped, int flags) {
  if (held_fd < 0 || std::strncmp(mapped, held_prefix, held_prefix_len) != 0) {
    return kNotInHeldDirectory;
  }
  const char* name = mapped + held_prefix_len;
  if (name[0] == '\0' || std::strchr(name, '/') != nullptr) return kNotInHeldDirectory;
  int fd;
  do {
    fd = openat(held_fd, name, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != ENOENT) return fd;
  // A name the directory holds in another case is matched in the held directory itself, never
  // along the path, which may name another generation by now.
  char found[256];
  if (!match_name_in_directory(held_fd, name, found, sizeof found)) {
    errno = ENOENT;
    return -1;
  }
  do {
    fd = openat(held_fd, found, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

namespace {

// Makes `fd`, a directory of `door_dir`, the held one.
bool hold_descriptor(const char* door_dir, int fd, uint16_t tag) {
  char prefix[kMappedPathRoom];
  // Paths are compared as the door builds them, that is as written.
  if (!mapped_directory(door_dir, Generation::kLive, prefix, sizeof prefix)) {
    close(fd);
    return false;
  }
  release_held_directory();
  std::memcpy(held_prefix, prefix, std::strlen(prefix) + 1);
  held_fd = fd;
  held_prefix_len = std::strlen(held_prefix);
  held_tag = tag;
  return true;
}

}  // namespace

bool hold_directory(const char* door_dir, Generation which) {
  release_held_directory();
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return false;
  int fd = open_directory(mapped, sizeof mapped);
  if (fd < 0) return false;
  return hold_descriptor(door_dir, fd, tag_of_descriptor(fd));
}

bool hold_directory_if(const char* door_dir, Generation which, uint16_t tag,
                       const char* const* files, size_t count) {
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return false;
  // Without its final separator, so that a symbolic link in the generation's place is not
  // followed.
  size_t len = std::strlen(mapped);
  if (len > 1) mapped[len - 1] = '\0';
  int fd = open_directory(mapped, sizeof mapped, O_NOFOLLOW);
  if (fd < 0) return false;
  bool complete = tag_of_descriptor(fd) == tag;
  for (size_t n = 0; n < count && complete; ++n) {
    struct stat info;
    complete = fstatat(fd, files[n], &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  }
  if (!complete) {
    close(fd);
    return false;
  }
  return hold_descriptor(door_dir, fd, tag);
}

uint16_t held_directory_tag() {
  return held_fd >= 0 ? held_tag : 0;
}

uint16_t directory_tag(const char* door_dir, Generation which) {
  char mapped[kMappedPathRoom];
  if (!mapped_directory(door_dir, which, mapped, sizeof mapped)) return 0;
  int fd = open_directory(mapped, sizeof mapped);
  if (fd < 0) return 0;
  uint16_t tag = tag_of_descriptor(fd);
  close(fd);
  return tag;
}

void release_held_directory() {
  if (held_fd >= 0) close(held_fd);
  held_fd = -1;
  held_prefix_len = 0;
  held_tag = 0;
}

bool file_open_read(File& file, const char* path, FileMode mode, FileReads reads) {
  file_close(file);
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  char mapped[kMappedPathRoom];
  int fd = kNotInHeldDirectory;
  if (held_fd >= 0 && map_path_as_written(path, mapped, sizeof mapped)) {
    fd = open_in_held_directory(mapped, kFlags);
    if (fd == -1) return false;
  }
  if (fd < 0) fd = open_door_path(path, kFlags, mapped, sizeof mapped);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
    close(fd);
    return false;
  }
  file.buffer = take_buffer();
  if (file.buffer == nullptr) {
    close(fd);
    return false;
  }
  file.fd = fd;
  file.mode = mode;
  file.pos = 0;
  file.length = static_cast<int32_t>(info.st_size);
  file.buffer_start = 0;
  file.buffer_len = 0;
  file.window_at = 0;
  file.spare_start = 0;
  file.spare_len = 0;
  file.window = 0;
  file.window_reads = reads == FileReads::kSearches ? 0 : kNeverMapped;
  file.read_error = false;
  file.mapped = false;
  return true;
}

bool file_is_open(const File& file) {
  return file.fd >= 0;
}

namespace {

// file_read, and with `to_newline` file_read_line, without the guard of a mapped file.
long read_unguarded(File& file, void* destination, size_t count, bool to_newline) {
  auto* out = static_cast<unsigned char*>(destination);
  size_t delivered = 0;
  file.last_carriage_return = -1;
  while (delivered < count) {
    if (!fill_buffer_at_pos(file)) {
      if (file.read_error) return -1;
      break;
    }
    size_t available = 0;
    const unsigned char* from = window_bytes_at_pos(file, available);
    CopiedRun run = copy_bytes(from, available, out + delivered, count - delivered,
                               file.mode == FileMode::kText, to_newline);
    if (run.last_cr >= 0) file.last_carriage_return = file.pos + static_cast<int32_t>(run.last_cr);
    file.pos += static_cast<int32_t>(run.used);
    delivered += run.delivered;
    guarded_delivered = delivered;
    if (run.stopped) break;
  }
  return static_cast<long>(delivered);
}

// Ends a guarded read that met a lost page: the rest of the file reads as its end.
size_t end_at_lost_page(File& file) {
  active_read_guard = nullptr;
  file.pos = file.length;
  return guarded_delivered;
}

long read_into(File& file, void* destination, size_t count, bool to_newline) {
  if (file.fd < 0) return -1;
  if (!file.mapped) return read_unguarded(file, destination, count, to_newline);
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return static_cast<long>(end_at_lost_page(file));
  guarded_delivered = 0;
  active_read_guard = &guard;
  long delivered = read_unguarded(file, destination, count, to_newline);
  active_read_guard = nullptr;
  return delivered;
}

// file_gets without the guard of a mapped file.
size_t gets_unguarded(File& file, unsigned char* out, size_t room) {
  size_t stored = 0;
  bool stopped = false;
  while (!stopped && stored < room && file.fd >= 0 && fill_buffer_at_pos(file)) {
    size_t available = 0;
    const unsigned char* from = window_bytes_at_pos(file, available);
    CopiedRun run = copy_bytes(from, available, out + stored, room - stored,
                               file.mode == FileMode::kText, true);
    file.pos += static_cast<int32_t>(run.used);
    stored += run.delivered;
    guarded_delivered = stored;
    stopped = run.stopped;
  }
  return stored;
}

// gets_unguarded under the guard of a mapped file.
size_t gets_guarded(File& file, unsigned char* out, size_t room) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return end_at_lost_page(file);
  guarded_delivered = 0;
  active_read_guard = &guard;
  size_t stored = gets_unguarded(file, out, room);
  active_read_guard = nullptr;
  return stored;
}

}  // namespace

long file_read(File& file, void* destination, size_t count) {
  return read_into(file, destination, count, false);
}

long file_read_line(File& file, void* destination, size_t count) {
  return read_into(file, destination, count, true);
}

char* file_gets(File& file, char* destination, int size) {
  if (size <= 0) return nullptr;
  // The same bytes as reading one byte at a time with file_read up to a line feed.
  auto* out = reinterpret_cast<unsigned char*>(destination);
  size_t room = static_cast<size_t>(size - 1);
  size_t stored = file.mapped ? gets_guarded(file, out, room) : gets_unguarded(file, out, room);
  destination[stored] = '\0';
  return stored > 0 ? destination : nullptr;
}

bool file_skip_whole_line(File& file, int size, char& first) {
  // Only the window in use, as fill_buffer_at_pos would find it: no read, no swap, and no
  // mapped bytes outside the guard.
  if (size <= 1 || file.fd < 0 || file.mapped ||
      !window_holds(file.buffer_start, file.buffer_len, file.pos)) {
    return false;
  }
  size_t available = 0;
  const unsigned char* from = window_bytes_at_pos(file, available);
  // file_gets takes at most size - 1 bytes (a CR dropped counts among them): a line feed
  // within them ends the piece, whatever CR bytes come before it.
  const size_t span = std::min(available, static_cast<size_t>(size - 1));
  const void* line_feed = std::memchr(from, '\n', span);
  if (line_feed == nullptr) return false;
  const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(line_feed) - from) + 1;
  size_t at = 0;
  if (file.mode == FileMode::kText) {
    if (std::memchr(from, kControlZ, end) != nullptr) return false;
    while (from[at] == kCarriageReturn) ++at;  // the line feed ends this at the latest
  }
  first = static_cast<char>(from[at]);
  file.pos += static_cast<int32_t>(end);
  return true;
}

void file_read_ahead(File& file, int32_t offset, int32_t length) {
  constexpr int32_t kHalf = File::kBufferSize / 2;
  if (file.fd < 0 || file.mapped || file.length <= File::kBufferSize || offset < 0 || length <= 0 ||
      length > kHalf || offset >= file.length) {
    return;
  }
  const int32_t last = offset + length - 1;
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t start = pass == 0 ? file.buffer_start : file.spare_start;
    const int32_t len = pass == 0 ? file.buffer_len : file.spare_len;
    if (window_holds(start, len, offset) &&
        window_holds(start, len, std::min(last, file.length - 1))) {
      return;
    }
  }
  if (file.window_reads != kNeverMapped) ++file.window_reads;
  // The window in use becomes the spare, and the stretch goes where the spare was.
  std::swap(file.buffer_start, file.spare_start);
  std::swap(file.buffer_len, file.spare_len);
  file.window_at = kHalf - file.window_at;
  ssize_t got;
  do {
    got = pread(file.fd, file.buffer + file.window_at, static_cast<size_t>(length), offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    file.buffer_len = 0;  // the reads that follow fetch what they need themselves
    return;
  }
  file.buffer_start = offset;
  file.buffer_len = static_cast<int32_t>(got);
  file.window = length;
}

const unsigned char* file_held_bytes(const File& file, int32_t offset, int32_t& available) {
  available = 0;
  if (file.fd < 0 || file.mapped || file.mode != FileMode::kBinary || file.buffer == nullptr) {
    return nullptr;
  }
  constexpr int32_t kHalf = File::kBufferSize / 2;
  if (window_holds(file.buffer_start, file.buffer_len, offset)) {
    available = file.buffer_start + file.buffer_len - offset;
    return file.buffer + file.window_at + (offset - file.buffer_start);
  }
  // Only a file larger than the buffer has a spare window, in the other half.
  if (file.length > File::kBufferSize && window_holds(file.spare_start, file.spare_len, offset)) {
    available = file.spare_start + file.spare_len - offset;
    return file.buffer + (kHalf - file.window_at) + (offset - file.spare_start);
  }
  return nullptr;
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
  if (file.mapped) {
    munmap(file.buffer, static_cast<size_t>(file.length));
  } else if (file.buffer != nullptr) {
    give_back_buffer(file.buffer);
  }
  file.fd = -1;
  file.mapped = false;
  file.buffer = nullptr;
  file.buffer_len = 0;
  file.spare_len = 0;
}

File::~File() {
  file_close(*this);
}

bool file_exists(const char* path) {
  char mapped[kMappedPathRoom];
  if (!map_path_as_written(path, mapped, sizeof mapped) || mapped[0] == '\0') return false;
  struct stat info;
  if (stat(mapped, &info) != 0) {
    if (!missing_as_written(errno)) return false;
    match_path_case(mapped, sizeof mapped);
    if (stat(mapped, &info) != 0) return false;
  }
  return S_ISREG(info.st_mode) && access(mapped, R_OK) == 0;
}

namespace {

// The caller's last word on a replacement (see replace_file), asked once the new file has
// taken the old one's place.
class CommitGate {
 public:
  explicit CommitGate(AfterCommit after_commit) : after_commit_(after_commit) {}
  bool open() { return after_commit_ == nullptr || after_commit_(); }

 private:
  AfterCommit after_commit_;
};

bool write_all(int fd, const unsigned char* bytes, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Puts the complete file `temporary` in the place of `name`, both names in the directory
// `dir_fd`, in one step. Where the file exists, the two names are exchanged and the old file,
// now under the temporary name, is removed: a rename over an existing file makes ext4 write
// the new file's data back at once (its replace-by-rename rule), which costs more than the
// rest of a run; the exchange does not.
// Once in place, the gate is asked; when it refuses, the old file is put back by a second
// exchange (a file that did not exist is removed again; after a plain rename over an existing
// file there is nothing to put back) and the answer is false.
bool put_in_place_at(int dir_fd, const char* temporary, const char* name, bool exists,
                     CommitGate& gate) {
  if (exists && renameat2(dir_fd, temporary, dir_fd, name, RENAME_EXCHANGE) == 0) {
    const bool kept = gate.open();
    if (!kept) renameat2(dir_fd, temporary, dir_fd, name, RENAME_EXCHANGE);
    unlinkat(dir_fd, temporary, 0);
    return kept;
  }
  // No file to exchange with (or no exchange on this file system): a plain rename. When the
  // temporary name itself was taken away meanwhile, this fails too.
  if (renameat(dir_fd, temporary, dir_fd, name) != 0) return false;
  if (gate.open()) return true;
  if (!exists) unlinkat(dir_fd, name, 0);
  return false;
}

// Removes the `.NAME.keldrun-new` file that a run writing through an unnamed file leaves
// when it is killed between its link and its exchange: a regular file whose writer's
// lock is gone, and still the one under that name. A run still at work holds its file's lock,
// and its file is left alone.
void remove_stale_link_name(int dir_fd, const char* name) {
  char link[kMappedPathRoom];
  if (!link_name_of(name, link, sizeof link)) return;
  int fd = openat(dir_fd, link, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // nearly always: there is none
  struct stat found;
  struct stat now;
  if (fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(dir_fd, link, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == found.st_dev &&
      now.st_ino == found.st_ino) {
    unlinkat(dir_fd, link, 0);
  }
  close(fd);
}

// Writes the new file as an unnamed file of the directory (O_TMPFILE), which gets a name only
// once it is complete: a run killed while writing leaves nothing behind. Every step works
// relative to the directory, opened once, so that the directory's path is walked once.
// -1 where the file system has no unnamed files (or no way to name one), and the caller uses
// a named temporary file instead.
int replace_through_unnamed_file(int dir_fd, const char* name, bool exists, const void* data,
                                 size_t size, CommitGate& gate) {
  int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return lacks_unnamed_files(errno) ? -1 : 0;
  // Locked while this run lives, so that a run that finds the file under its link name can
  // tell that its writer is still at work (see remove_stale_link_name). A new file's lock is
  // never taken.
  flock(fd, LOCK_EX | LOCK_NB);
  char swap[kMappedPathRoom];
  bool ok = link_name_of(name, swap, sizeof swap) &&
            write_all(fd, static_cast<const unsigned char*>(data), size, 0);
  bool placed = false;
  if (ok) {
    // A name left by a killed run is removed first; one that a run of the same session is
    // still writing at this moment keeps its name, and this run writes a named file instead.
    remove_stale_link_name(dir_fd, name);
    int error = link_unnamed_file(fd, dir_fd, swap);
    if (error != 0) {
      close(fd);
      return error == ENOSYS || error == EEXIST ? -1 : 0;  // a named file instead
    }
    placed = put_in_place_at(dir_fd, swap, name, exists, gate);
    if (!placed) unlinkat(dir_fd, swap, 0);
  }
  if (close(fd) != 0) ok = false;
  return ok && placed ? 1 : 0;
}

// The spare of a file: "." + the file's name + ".keldrun-spare", in the same directory. It
// holds the file's previous contents, and its inode is the one the next replacement writes.
bool spare_name_of(const char* name, char* out, size_t size) {
  int written = std::snprintf(out, size, ".%s.keldrun-spare", name);
  return written > 0 && static_cast<size_t>(written) < size;
}

// Replaces `name` through its spare: the new bytes are written into the spare (never into the
// file itself), which then exchanges names with the file in one step, so that the file's
// previous contents become the next spare. Creating, linking and unlinking a new file each
// time costs a short run about three times as much as this. Only the writer holding a lock
// on the directory uses the spares, so that no writer can be writing a spare while another
// one exchanges it in; a writer that finds the lock taken replaces the file through a new
// file instead, which leaves the spares alone. Readers see the old file or the new one, whole. 1
// when replaced, 0 on failure (the file as it was), -1 when this way is not open here (the
// directory cannot be locked, the spare is not a regular file of this program's alone, or there is
// no exchange) and another is taken.
int replace_through_spare(int dir_fd, const char* name, bool exists, const void* data, size_t size,
                          CommitGate& gate) {
  char spare[kMappedPathRoom];
  if (!spare_name_of(name, spare, sizeof spare)) return -1;
  // Never waited for: a lock held by anything else (another run in the same microseconds, or
  // a program holding it for good) sends this run the other way, which needs no lock.
  if (flock(dir_fd, LOCK_EX | LOCK_NB) != 0) return -1;
  remove_stale_link_name(dir_fd, name);
  int result = -1;
  int fd = openat(dir_fd, spare, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  struct stat info;
  // Only a spare that is this program's own file, under no other name, is written: a file
  // linked in under the spare's name from elsewhere is never overwritten.
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      info.st_uid == geteuid()) {
    bool written =
        write_all(fd, static_cast<const unsigned char*>(data), size, 0) &&
        (static_cast<size_t>(info.st_size) <= size || ftruncate(fd, static_cast<off_t>(size)) == 0);
    if (close(fd) != 0) written = false;
    fd = -1;
    if (!written) {
      result = 0;
    } else if (exists) {
      if (renameat2(dir_fd, spare, dir_fd, name, RENAME_EXCHANGE) == 0) {
        // Refused once in place: the spare, which now holds the old bytes, is exchanged back.
        result = gate.open() ? 1 : 0;
        if (result == 0) renameat2(dir_fd, spare, dir_fd, name, RENAME_EXCHANGE);
      } else if (errno != EINVAL && errno != ENOSYS) {
        result = 0;
      }
    } else if (renameat(dir_fd, spare, dir_fd, name) == 0) {
      // Refused once in place: a file that did not exist before is removed again.
      result = gate.open() ? 1 : 0;
      if (result == 0) unlinkat(dir_fd, name, 0);
    } else {
      result = 0;
    }
  }
  if (fd >= 0) close(fd);
  flock(dir_fd, LOCK_UN);
  return result;
}

// The new bytes take the place of `mapped` in one step, so a reader sees the old bytes or the
// new ones and a failed write leaves the old file as it was: through the file's spare where
// that way is open, else through a new file created exclusively in the same directory.
bool replace_through_new_file(int dir_fd, const char* name, const char* mapped, bool exists,
                              const void* data, size_t size, CommitGate& gate) {
  int spared = replace_through_spare(dir_fd, name, exists, data, size, gate);
  if (spared >= 0) return spared == 1;
  int unnamed = replace_through_unnamed_file(dir_fd, name, exists, data, size, gate);
  if (unnamed >= 0) return unnamed == 1;
  char temporary[kMappedPathRoom];
  const char* slash = std::strrchr(mapped, '/');
  int dir_len = slash ? static_cast<int>(slash - mapped + 1) : 0;
  int written = std::snprintf(temporary, sizeof temporary, "%.*s.keldrun-XXXXXX", dir_len, mapped);
  if (written < 0 || static_cast<size_t>(written) >= sizeof temporary) return false;
  int fd = mkstemp(temporary);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const unsigned char*>(data), size, 0);
  if (close(fd) != 0) ok = false;
  if (ok && put_in_place_at(AT_FDCWD, temporary, mapped, exists, gate)) return true;
  unlink(temporary);
  return false;
}

// Opens the directory that holds `mapped` and points `name` at the file's name in `mapped`;
// -1, with errno set, when it cannot be opened. Opened for reading, so that it can be locked;
// a directory that may be searched but not read is opened for use as a directory only
// (O_PATH), and replacements there go through new files.
int open_parent_directory(const char* mapped, const char** name) {
  char directory[kMappedPathRoom];
  const char* slash = std::strrchr(mapped, '/');
  int dir_len = slash ? static_cast<int>(slash - mapped) : 0;
  int written = std::snprintf(directory, sizeof directory, "%.*s", dir_len, mapped);
  if (dir_len == 0) written = std::snprintf(directory, sizeof directory, "%s", slash ? "/" : ".");
  if (written <= 0 || static_cast<size_t>(written) >= sizeof directory) {
    errno = ENAMETOOLONG;
    return -1;
  }
  *name = slash ? slash + 1 : mapped;
  int fd;
  do {
    fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != EACCES) return fd;
  do {
    fd = open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool replace_file(const char* path, const void* data, size_t size, AfterCommit after_commit) {
  CommitGate gate(after_commit);
  char mapped[kMappedPathRoom];
  if (!map_path_as_written(path, mapped, sizeof mapped) || mapped[0] == '\0') return false;
  // The directory is opened once, and the file looked at and replaced relative to it, so that
  // the directory's path is walked once rather than at every step.
  const char* name = mapped;
  int dir_fd = open_parent_directory(mapped, &name);
  struct stat info;
  bool exists = dir_fd >= 0 && fstatat(dir_fd, name, &info, 0) == 0;
  if (!exists && missing_as_written(errno)) {
    // Not there as written (the file, or a directory on the way): perhaps in another case.
    if (dir_fd >= 0) close(dir_fd);
    match_path_case(mapped, sizeof mapped);
    dir_fd = open_parent_directory(mapped, &name);
    exists = dir_fd >= 0 && fstatat(dir_fd, name, &info, 0) == 0;
  }
  if (dir_fd < 0) return false;
  bool replaced = (!exists || S_ISREG(info.st_mode)) &&
                  replace_through_new_file(dir_fd, name, mapped, exists, data, size, gate);
  close(dir_fd);
  return replaced;
}

}  // namespace keldrun::platform
