// SPDX-License-Identifier: MIT
// Records-file output with an all-or-nothing finish (see record_writer.h).
#include "import/record_writer.h"

namespace keldrun::tools {

bool RecordWriter::open(const std::string& path, std::string& error) {
  return file_.open(path, error);
}

void RecordWriter::write_line(const std::string& line) {
  // After the first failure no further write is tried, so write_error_ keeps the first reason.
  // Callers need not check a line as they write it: commit() reports the failure and discards the
  // temporary file.
  if (!failed_ && (!file_.write(line.data(), line.size(), write_error_) ||
                   !file_.write("\n", 1, write_error_))) {
    failed_ = true;
  }
  ++lines_;
}

bool RecordWriter::commit(std::string& error) {
  if (failed_) {
    error = write_error_;
    file_.discard();
    return false;
  }
  return file_.commit(error);
}

}  // namespace keldrun::tools
