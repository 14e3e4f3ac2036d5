// SPDX-License-Identifier: MIT
// The records file being written: lines with LF ends into a file that replaces the output in
// one step, only when everything was written (see platform/staged_file.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/staged_file.h"

namespace keldrun::tools {

class RecordWriter {
 public:
  // Creates the temporary file beside `path`; false with `error` set when it cannot.
  bool open(const std::string& path, std::string& error);
  void write_line(const std::string& line);
  // Syncs the file and puts it in place; false with `error` set on any failure (the temporary
  // file is then removed and the output left as it was).
  bool commit(std::string& error);
  std::uint64_t lines() const { return lines_; }

 private:
  platform::StagedFile file_;
  std::uint64_t lines_ = 0;
  bool failed_ = false;
  std::string write_error_;  // the first write's failure
};

}  // namespace keldrun::tools
