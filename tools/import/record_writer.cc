// Records-file output with an all-or-nothing finish (see record_writer.h).
#include "import/record_writer.h"

#include <cerrno>
#include <cstring>

namespace keldrun::tools {

RecordWriter::~RecordWriter() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(temporary_.c_str());
  }
}

bool RecordWriter::open(const std::string& path, std::string& error) {
  path_ = path;
  temporary_ = path + ".part";
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) {
    error = temporary_ + ": " + std::strerror(errno);
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  return true;
}

void RecordWriter::write_line(const std::string& line) {
  if (failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF) {
    failed_ = true;
    saved_errno_ = errno;
  }
  ++lines_;
}

bool RecordWriter::commit(std::string& error) {
  if (std::fflush(file_) != 0 && !failed_) {
    failed_ = true;
    saved_errno_ = errno;
  }
  if (failed_) {
    error = temporary_ + ": " + std::strerror(saved_errno_);
    return false;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    error = temporary_ + ": " + std::strerror(errno);
    std::remove(temporary_.c_str());
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = path_ + ": " + std::strerror(errno);
    std::remove(temporary_.c_str());
    return false;
  }
  return true;
}

}  // namespace keldrun::tools
