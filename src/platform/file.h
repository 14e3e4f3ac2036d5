// Files as the door sees them: DOS-style paths opened read-only in text or binary mode,
// with raw byte offsets for seek and tell, plus the one write the door makes (a whole file
// replaced at once). Every POSIX file call of the door lives behind this interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrun::platform {

enum class FileMode {
  kText,    // a CR byte is dropped on reading, a Ctrl-Z byte ends the text
  kBinary,  // bytes as stored
};

// One open file. Reads go through a buffer so that seeking back to a line that was just
// read costs no system call. Offsets are raw byte offsets into the file.
//
// The buffer is taken from a small pool when the file is opened and given back when it is
// closed, so that a File itself is small and the door touches few memory pages: every page
// a short run touches for the first time costs it a page fault. A file that fits the buffer
// is read whole at once (a catalogue is scanned from its start for every message). A larger
// one is read in windows held in the two halves of the buffer: a read outside both replaces
// the one used less recently, so that the searches' trial jumps forward and back to where
// they started, and a scan's seek back to a line that began in the window before, find
// their bytes still there. A window that follows on from the one before doubles, up to half
// the buffer; one read after a jump starts a little before the byte asked for.
//
// A large file that has needed a few window reads (a long scan, or one look-up after another
// in the same file) is then mapped into memory whole, read-only: the rest of its reads take
// its bytes where the system's file cache holds them, with neither a read call nor a buffer
// page. Should a mapped file shrink under the run (only another program's rewrite in place
// does that; the door's tools replace files whole), its lost end reads as the end of the
// file, as a read call finds it.
struct File {
  static constexpr int32_t kBufferSize = 16384;
  static constexpr int32_t kFirstWindow = 4096;

  File() = default;
  ~File();  // closes the file
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int fd = -1;
  FileMode mode = FileMode::kBinary;
  int32_t pos = 0;           // raw offset of the next byte to read
  int32_t length = 0;        // file length in bytes, taken when the file was opened
  int32_t buffer_start = 0;  // raw offset of the window in use
  int32_t buffer_len = 0;    // valid bytes in it
  int32_t window_at = 0;     // where in buffer that window lies (0 or half the buffer)
  int32_t spare_start = 0;   // the other window of a large file
  int32_t spare_len = 0;
  int32_t window = 0;        // bytes the last read of a large file asked for
  int32_t window_reads = 0;  // read calls of a large file so far (-1: never mapped)
  // Raw offset of the last CR byte a text-mode read dropped, -1 when the last read dropped
  // none: whether a line's one CR stood right before its line feed.
  int32_t last_carriage_return = -1;
  bool read_error = false;
  bool mapped = false;              // buffer is the whole file, mapped (length bytes)
  unsigned char* buffer = nullptr;  // kBufferSize bytes (or the mapping) while open
};

// Opens `path` (the door's own path text; see path_map.h) for reading, without blocking: a
// FIFO or device is refused at once. False when the path cannot be mapped, does not fit its
// room, names no regular file, or cannot be opened. A path inside the held directory (see
// hold_directory) is opened relative to it.
//
// `reads` tells how a file too large for the buffer will be read: kSearches (searches and
// scans, which may come back to the same parts) lets it be mapped once it has needed a few
// reads; kScattered (small reads far apart, such as one record or a binary search's probes
// per look-up) keeps it to read calls: each such read would fault a page and its neighbours
// into a mapping, with a page table of their own, and the mapped pages would count in the
// run's resident memory.
enum class FileReads { kSearches, kScattered };
bool file_open_read(File& file, const char* path, FileMode mode,
                    FileReads reads = FileReads::kSearches);
bool file_is_open(const File& file);

// Reads up to `count` bytes. Text mode drops CR bytes and stops at a Ctrl-Z byte, so the
// number delivered may be smaller than the raw bytes passed. Returns the bytes delivered
// (0 at the end of the text), or -1 on a read error.
long file_read(File& file, void* destination, size_t count);

// file_read that also stops after the first line feed delivered: the same bytes up to that
// line feed, without reading what follows it. In text mode `last_carriage_return` then holds
// the raw offset of the last CR it dropped, or -1.
long file_read_line(File& file, void* destination, size_t count);

// fgets: reads at most size - 1 bytes, stopping after a line feed; NUL-terminates.
// Returns nullptr when nothing could be read.
char* file_gets(File& file, char* destination, int size);

// Moves past the piece that file_gets(file, ..., size) would deliver next without copying
// it, where the bytes at hand tell it whole: a line that ends within size - 1 bytes, held in
// the window in use, with no Ctrl-Z in it (text mode). `first` is the piece's first byte as
// file_gets would deliver it. False, with nothing moved, otherwise: the caller then reads the
// piece with file_gets. For scans that look only at where each line begins.
bool file_skip_whole_line(File& file, int size, char& first);

// Reads the raw bytes [offset, offset + length) of a file read in windows into one window
// at once, when they fit half the buffer and no window holds them yet, so that the reads of
// that stretch which follow need no read call of their own (a binary search's last probes).
// Changes neither the position nor what any read delivers.
void file_read_ahead(File& file, int32_t offset, int32_t length);

// The raw bytes from `offset` on that a window of a binary-mode file read through its buffer
// holds now, without reading anything: a pointer to them and, in `available`, how many there
// are; nullptr (and 0) when no window holds that byte, for a text-mode file and for a mapped
// one. The bytes stay valid until the next read, seek or read-ahead of the file.
const unsigned char* file_held_bytes(const File& file, int32_t offset, int32_t& available);

// Moves the read position to a raw offset (0 to the file length; further is allowed and
// reads nothing). False for a negative offset.
bool file_seek(File& file, int32_t offset);
int32_t file_tell(const File& file);
int32_t file_length(const File& file);

// Closes the file; closing a closed file does nothing.
void file_close(File& file);

// The names a generation of the database directory goes by (directory_generation.h): the
// live one, the previous one kept after a switch, and the new one for the instant of a switch.
enum class Generation { kLive, kPrevious, kNext };

// Opens the directory `door_dir` (a door path ending with its separator), or the generation
// `which` of it, once for the rest of the run; every later file_open_read of a path in it
// opens the file in that directory, whatever is renamed meanwhile, so that one run reads one
// generation. False when it cannot be opened; files then open by their paths as before.
bool hold_directory(const char* door_dir, Generation which);
// Holds the generation `which` of `door_dir` in place of the held directory, only when its tag
// is `tag` and it is complete: a directory of its own (never a symbolic link to one) with each
// of the `count` names of `files` in it as a regular file. False, the held directory as it was,
// otherwise.
bool hold_directory_if(const char* door_dir, Generation which, uint16_t tag,
                       const char* const* files, size_t count);
// The held directory's generation tag (never 0), or 0 when none is held.
uint16_t held_directory_tag();
// The tag `door_dir`'s generation `which` has now, without holding it; 0 when it cannot be
// opened.
uint16_t directory_tag(const char* door_dir, Generation which);
// Lets go of the held directory (the fuzz targets, between runs).
void release_held_directory();

// True when `path` names a regular file that can be opened for reading.
bool file_exists(const char* path);

// Asked by replace_file once the new file has taken the old one's place: false puts the old
// file back (by a second exchange of names; a file that did not exist is removed again), so
// that a caller can undo a replacement that something done in that moment shows was wrong.
// Where the file system exchanges no names, an old file replaced by a plain rename cannot be
// put back.
using AfterCommit = bool (*)();

// Replaces the file at `path` with `size` bytes: they are written to a new file created
// exclusively in the same directory, which then takes the old file's place in one step. On
// any failure the previous file is left as it was and the temporary file removed. False on
// failure, when `after_commit` answers false, and for a path that names anything but a
// regular file.
bool replace_file(const char* path, const void* data, size_t size,
                  AfterCommit after_commit = nullptr);

}  // namespace keldrun::platform
