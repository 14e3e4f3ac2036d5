// SPDX-License-Identifier: MIT
// Input files of the tools, opened without blocking and taken only when they are regular
// files, so that a FIFO or a device in place of a database or a dump is refused at once
// instead of hanging the tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace keldrun::platform {

// A descriptor open for reading on the regular file `path`, or -1 with `error` set to the
// reason ("not a regular file", or the system's words for a failed open).
int open_regular_file(const std::string& path, std::string& error);

// The same as a stdio stream ("rb"), or nullptr with `error` set.
std::FILE* open_regular_stream(const std::string& path, std::string& error);

// Reads the whole regular file `path` into `contents`. False with `error` set.
bool read_regular_file(const std::string& path, std::string& contents, std::string& error);

// A regular file open for reading, read in pieces; closed when the object goes.
class RegularFileReader {
 public:
  RegularFileReader() = default;
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  // Opens the regular file `path`. False with `error` set as for open_regular_file.
  bool open(const std::string& path, std::string& error);
  // The file's length in bytes when it was opened.
  uint64_t size() const { return size_; }
  // Reads up to `count` bytes; the bytes delivered (0 at the end), or -1 with `error` set to
  // the system's words.
  long read(void* destination, std::size_t count, std::string& error);
  // The same from byte `offset` on, leaving the file position alone: several threads may read
  // the file at once.
  long read_at(void* destination, std::size_t count, uint64_t offset, std::string& error) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace keldrun::platform
