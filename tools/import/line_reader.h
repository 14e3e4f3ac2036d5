// SPDX-License-Identifier: MIT
// Streaming line reading from a plain file or from one entry of a zip archive, with the byte
// count a progress bar needs. Line ends LF or CR LF; the line end is not delivered. A line is
// held only up to a bound: the rest of a longer one is passed over unkept, so that a dump
// whose "line" runs for gigabytes (a zip bomb) costs no more memory than a good one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace keldrun::tools {

// A stream of bytes: a file or an entry of a zip archive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `room` bytes; returns the count (0 at the end), or -1 on a read error.
  virtual long read(char* buffer, std::size_t room) = 0;
  // The stream's length in bytes, 0 when unknown.
  virtual std::uint64_t size() const = 0;
  // What the stream is called in messages ("HD.dat", "dump.zip:HD.dat").
  virtual const std::string& name() const = 0;
};

// Opens a plain file; on failure returns null and sets `error`.
std::unique_ptr<ByteSource> open_file_source(const std::string& path, std::string& error);

// The most bytes of one line the importers hold. Every published layout's longest row (an
// EN.dat row with every field full) is under 1,000 bytes; a longer line is a malformed row.
constexpr std::size_t kLongestLine = 8192;

class LineReader {
 public:
  explicit LineReader(ByteSource& source, std::size_t longest_line = kLongestLine);
  // The next line without its line end (valid until the next call); false at the end of the
  // stream or after a read error (then failed() is true). A line longer than the bound is
  // delivered cut to its first `longest_line()` bytes, with too_long() true.
  bool next(std::string_view& line);
  // Whether the line next() delivered last was longer than the bound.
  bool too_long() const { return too_long_; }
  std::size_t longest_line() const { return longest_line_; }
  std::uint64_t line_number() const { return line_number_; }
  std::uint64_t bytes_read() const { return bytes_read_; }
  bool failed() const { return failed_; }
  ByteSource& source() { return source_; }

 private:
  bool refill();

  // Keeps `piece` of the line being read, up to the bound.
  void keep(const char* piece, std::size_t length);

  ByteSource& source_;
  std::size_t longest_line_;
  bool too_long_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  std::string long_line_;
  std::uint64_t line_number_ = 0;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace keldrun::tools
