// The records file being written: lines with LF ends into a temporary file beside the output,
// renamed into place only when everything was written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace keldrun::tools {

class RecordWriter {
 public:
  ~RecordWriter();
  // Creates the temporary file; false with `error` set when it cannot.
  bool open(const std::string& path, std::string& error);
  void write_line(const std::string& line);
  // Flushes, closes and renames into place; false with `error` set on any failure (the
  // temporary file is then removed and the output left as it was).
  bool commit(std::string& error);
  std::uint64_t lines() const { return lines_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
  std::uint64_t lines_ = 0;
  bool failed_ = false;
  int saved_errno_ = 0;
};

}  // namespace keldrun::tools
