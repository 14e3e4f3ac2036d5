// Reading and parsing the records file (see records_input.h).
#include "build/records_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keldrun::tools::build {

namespace {
constexpr uint64_t kLargestInput = 0xFFFFFFFFull;  // offsets into the buffer are 32-bit
constexpr std::size_t kReadChunk = 16 << 20;
}  // namespace

bool read_records_file(const std::string& path, RecordsInput& input, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + ": not a regular file";
    close(fd);
    return false;
  }
  uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > kLargestInput) {
    error = path + ": too large (4 GB at most)";
    close(fd);
    return false;
  }
  input.text.reset(new char[size + 1]);
  uint64_t done = 0;
  while (done < size) {
    std::size_t want = size - done < kReadChunk ? size - done : kReadChunk;
    ssize_t got = read(fd, input.text.get() + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = path + ": cannot read: " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;  // the file shrank while being read
    done += static_cast<uint64_t>(got);
  }
  close(fd);
  input.size = done;
  input.text[done] = '\0';
  return true;
}

void parse_records(RecordsInput& input, Progress& progress) {
  char* text = input.text.get();
  uint64_t position = 0;
  uint64_t line_number = 0;
  std::string reason;
  input.records.reserve(input.size / 100 + 16);
  progress.step("checking", input.size);
  while (position < input.size) {
    ++line_number;
    char* start = text + position;
    auto* newline = static_cast<char*>(std::memchr(start, '\n', input.size - position));
    uint64_t length = newline ? static_cast<uint64_t>(newline - start) : input.size - position;
    uint64_t next = position + length + (newline ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') --length;
    if ((line_number & 0xFFFF) == 0) progress.update(position);
    if (length == 0) {
      ++input.blank_lines;
      position = next;
      continue;
    }
    InputRecord record;
    record.text_offset = static_cast<uint32_t>(position);
    if (records::parse_records_line(start, length, record.parsed, reason)) {
      if (record.parsed.kind == records::LineKind::kCrossReference) ++input.cross_references;
      input.records.push_back(record);
    } else {
      input.rejected.push_back({line_number, position, length, reason});
    }
    position = next;
  }
  progress.update(input.size);
}

}  // namespace keldrun::tools::build
