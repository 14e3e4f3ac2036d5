// SPDX-License-Identifier: MIT
// Files as the door sees them: DOS-style paths opened read-only in text or binary mode,
// with raw byte offsets for seek and tell. The door's one write, a whole file replaced at
// once, is in file_replace.h. Every POSIX file call of the door lives behind these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/buffer_pool.h"
#include "platform/file_replace.h"
#include "platform/held_directory.h"
#include "platform/system_calls.h"

namespace keldrun::platform {

enum class FileMode {
  kText,    // a CR byte is dropped on reading, a Ctrl-Z byte ends the text
  kBinary,  // bytes as stored
};

// How a file too large for its buffer will be read: kSearches (searches and scans, which may
// come back to the same parts) lets it be mapped once it has needed a few reads; kScattered
// (small reads far apart, such as one record or a binary search's probes per look-up) keeps
// it to read calls: each such read would fault a page and its neighbours into a mapping, with
// a page table of their own, and the mapped pages would count in the run's resident memory.
enum class FileReads { kSearches, kScattered };

// One open file, closed when the object is destroyed or opened again. Reads go through a
// buffer so that seeking back to a line that was just read costs no system call. Offsets are
// raw byte offsets into the file.
//
// The buffer is taken from a pool (buffer_pool.h) when the file is opened and given back when
// it is closed, so that a File itself is small and the door touches few memory pages: every
// page a short run touches for the first time costs it a page fault. A file that fits the
// buffer is read whole at once (a catalogue is scanned from its start for every message). A
// larger one is read in windows held in the two halves of the buffer (file_windows.cc): a
// read outside both replaces the one used less recently, so that the searches' trial jumps
// forward and back to where they started, and a scan's seek back to a line that began in the
// window before, find their bytes still there. A window that follows on from the one before
// doubles, up to half the buffer; one read after a jump starts a little before the byte asked
// for.
//
// A large file that has needed a few window reads (a long scan, or one look-up after another
// in the same file) is then mapped into memory whole, read-only (file_mapping.cc): the rest
// of its reads take its bytes where the system's file cache holds them, with neither a read
// call nor a buffer page. Should a mapped file shrink under the run (only another program's
// rewrite in place does that; the door's tools replace files whole), its lost end reads as
// the end of the file, as a read call finds it.
class File {
 public:
  static constexpr int32_t kBufferSize = BufferPool::kBufferSize;
  static constexpr int32_t kFirstWindow = 4096;

  File() = default;
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (the door's own path text; see path_map.h) for reading, without blocking: a
  // FIFO or device is refused at once. False when the path cannot be mapped, does not fit its
  // room, names no regular file, or cannot be opened. A path directly inside `held` (when it
  // holds a directory) is opened relative to it. The buffer comes from `buffers`; the file is
  // opened, read and closed with the system calls of `calls`. A file open before is closed
  // first.
  bool open_read(const char* path, FileMode mode, FileReads reads, const HeldDirectory& held,
                 BufferPool& buffers, const SystemCalls& calls = kPosixSystemCalls) {
    return open_from(path, mode, reads, &held, &buffers, calls);
  }
  // The same for a program that holds no directory and keeps no pool (the tools, the tests):
  // the path is opened as it names a file, the buffer comes from the heap.
  bool open_read(const char* path, FileMode mode, FileReads reads = FileReads::kSearches,
                 const SystemCalls& calls = kPosixSystemCalls) {
    return open_from(path, mode, reads, nullptr, nullptr, calls);
  }
  bool is_open() const { return fd_ >= 0; }
  FileMode mode() const { return mode_; }

  // Reads up to `count` bytes. Text mode drops CR bytes and stops at a Ctrl-Z byte, so the
  // number delivered may be smaller than the raw bytes passed. Returns the bytes delivered
  // (0 at the end of the text), or -1 on a read error.
  long read(void* destination, size_t count);
  // read that also stops after the first line feed delivered: the same bytes up to that line
  // feed, without reading what follows it. In text mode last_carriage_return() then tells the
  // raw offset of the last CR it dropped, or -1.
  long read_line(void* destination, size_t count);
  // fgets: reads at most size - 1 bytes, stopping after a line feed; NUL-terminates.
  // Returns nullptr when nothing could be read.
  char* gets(char* destination, int size);
  // Moves past the piece that gets(..., size) would deliver next without copying it, where
  // the bytes at hand tell it whole: a line that ends within size - 1 bytes, held in the
  // window in use, with no Ctrl-Z in it (text mode). `first` is the piece's first byte as
  // gets would deliver it. False, with nothing moved, otherwise: the caller then reads the
  // piece with gets. For scans that look only at where each line begins.
  bool skip_whole_line(int size, char& first);

  // Reads the raw bytes [offset, offset + length) of a file read in windows into one window
  // at once, when they fit half the buffer and no window holds them yet, so that the reads of
  // that stretch which follow need no read call of their own (a binary search's last probes).
  // Changes neither the position nor what any read delivers.
  void read_ahead(int32_t offset, int32_t length);
  // The raw bytes from `offset` on that a window of a binary-mode file read through its
  // buffer holds now, without reading anything: a pointer to them and, in `available`, how
  // many there are; nullptr (and 0) when no window holds that byte, for a text-mode file and
  // for a mapped one. The bytes stay valid until the next read, seek or read-ahead.
  const unsigned char* held_bytes(int32_t offset, int32_t& available) const;

  // Maps the whole of the open file, when it is at most `limit` bytes long, in place of its
  // buffer (from then on its one window, as a file mapped after many window reads): for a
  // small file probed all over by many searches of one run, whose pages a single page fault
  // brings in from the system's file cache. True when the file is mapped (also when it was
  // before); false, with nothing changed, for a longer file or when it cannot be mapped.
  bool map_whole(int32_t limit);
  // For a mapped file: `search` (context, the file's bytes, its length) run under the guard
  // of the file's reads; what it returns, or `lost` when it met a page the file has lost (the
  // file shrank under the run), or when the file is not mapped.
  using MappedSearch = int32_t (*)(const void* context, const unsigned char* bytes, int32_t length);
  int32_t search_mapped(MappedSearch search, const void* context, int32_t lost);

  // Moves the read position to a raw offset (0 to the file length; further is allowed and
  // reads nothing). False for a negative offset or a closed file.
  bool seek(int32_t offset);
  int32_t tell() const { return pos_; }
  // The file's length in bytes, taken when it was opened.
  int32_t length() const { return length_; }
  // Raw offset of the last CR byte the last text-mode read dropped, -1 when it dropped none:
  // whether a line's one CR stood right before its line feed.
  int32_t last_carriage_return() const { return last_carriage_return_; }
  // True once the file is read through a mapping of the whole of it.
  bool is_mapped() const { return mapped_; }

  // Closes the file; closing a closed file does nothing.
  void close();

 private:
  // open_read, in `held` when one is given, with a buffer from `buffers` or else the heap.
  bool open_from(const char* path, FileMode mode, FileReads reads, const HeldDirectory* held,
                 BufferPool* buffers, const SystemCalls& calls);
  // Gives the buffer (not a mapping) back to its pool, or to the heap.
  void give_back_buffer();
  // The window cache (file_windows.cc).
  bool fill_window_at_pos();
  const unsigned char* window_bytes_at_pos(size_t& available) const;
  void swap_windows();
  // The mapping and its guard (file_mapping.cc).
  bool switch_to_mapping();
  // Gives back the buffer, or unmaps the mapping.
  void release_buffer();
  long read_guarded(void* destination, size_t count, bool to_newline);
  size_t gets_guarded(unsigned char* out, size_t room);
  // The reads themselves (file.cc).
  long read_unguarded(void* destination, size_t count, bool to_newline);
  size_t gets_unguarded(unsigned char* out, size_t room);
  long read_into(void* destination, size_t count, bool to_newline);

  // Window reads of a large file before it is mapped instead: a look-up that reads a few
  // windows is served more cheaply by read calls (a mapping costs its own calls, and a page
  // fault and page table for each part touched); one that keeps coming back, by the mapping.
  static constexpr int32_t kWindowReadsBeforeMapping = 8;
  static constexpr int32_t kNeverMapped = -1;  // window_reads_ of a file for scattered reads

  int fd_ = -1;
  FileMode mode_ = FileMode::kBinary;
  int32_t pos_ = 0;           // raw offset of the next byte to read
  int32_t length_ = 0;        // file length in bytes, taken when the file was opened
  int32_t buffer_start_ = 0;  // raw offset of the window in use
  int32_t buffer_len_ = 0;    // valid bytes in it
  int32_t window_at_ = 0;     // where in buffer that window lies (0 or half the buffer)
  int32_t spare_start_ = 0;   // the other window of a large file
  int32_t spare_len_ = 0;
  int32_t window_ = 0;        // bytes the last read of a large file asked for
  int32_t window_reads_ = 0;  // read calls of a large file so far (-1: never mapped)
  int32_t last_carriage_return_ = -1;
  // The bytes the read under way has delivered so far: volatile, since a guarded read of a
  // mapped file takes it again after the return from the SIGBUS handler (file_mapping.cc).
  volatile size_t guarded_delivered_ = 0;
  bool read_error_ = false;
  bool mapped_ = false;              // buffer_ is the whole file, mapped (length_ bytes)
  unsigned char* buffer_ = nullptr;  // kBufferSize bytes (or the mapping) while open
  BufferPool* pool_ = nullptr;       // where buffer_ goes back to; nullptr: the heap
  const SystemCalls* calls_ = &kPosixSystemCalls;
};

// Closes a File that outlives its use when the scope of that use ends, however it ends: a
// database the run keeps, opened for one look-up.
class CloseAtScopeEnd {
 public:
  explicit CloseAtScopeEnd(File& file) : file_(file) {}
  ~CloseAtScopeEnd() { file_.close(); }
  CloseAtScopeEnd(const CloseAtScopeEnd&) = delete;
  CloseAtScopeEnd& operator=(const CloseAtScopeEnd&) = delete;

 private:
  File& file_;
};

// The same operations by their free names. file_open_read opens without a held directory or
// pool (see open_read); the door opens its files through its run (session/door_run.h).
inline bool file_open_read(File& file, const char* path, FileMode mode,
                           FileReads reads = FileReads::kSearches) {
  return file.open_read(path, mode, reads);
}
inline bool file_is_open(const File& file) {
  return file.is_open();
}
inline long file_read(File& file, void* destination, size_t count) {
  return file.read(destination, count);
}
inline long file_read_line(File& file, void* destination, size_t count) {
  return file.read_line(destination, count);
}
inline char* file_gets(File& file, char* destination, int size) {
  return file.gets(destination, size);
}
inline bool file_skip_whole_line(File& file, int size, char& first) {
  return file.skip_whole_line(size, first);
}
inline void file_read_ahead(File& file, int32_t offset, int32_t length) {
  file.read_ahead(offset, length);
}
inline const unsigned char* file_held_bytes(const File& file, int32_t offset, int32_t& available) {
  return file.held_bytes(offset, available);
}
inline bool file_seek(File& file, int32_t offset) {
  return file.seek(offset);
}
inline int32_t file_tell(const File& file) {
  return file.tell();
}
inline int32_t file_length(const File& file) {
  return file.length();
}

// True when `path` names a regular file that can be opened for reading.
bool file_exists(const char* path, const SystemCalls& calls = kPosixSystemCalls);

}  // namespace keldrun::platform
