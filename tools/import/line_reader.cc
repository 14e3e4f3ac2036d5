// SPDX-License-Identifier: MIT
// Buffered line reading over files and zip entries (see line_reader.h).
#include "import/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/regular_file.h"

namespace keldrun::tools {
namespace {

// Splits a byte stream into lines through one fixed buffer. next() looks for a line feed in the
// unread range from begin_ to end_ and calls refill() once that range is empty. A line inside one
// buffer is handed out as a view of it, while one that crosses a refill is collected in
// long_line_. The reader keeps only a reference to its source, so the source must outlive it.
constexpr std::size_t kBufferSize = 1 << 20;

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::string name) : name_(std::move(name)) {}
  bool open(std::string& error) { return file_.open(name_, error); }
  long read(char* buffer, std::size_t room) override {
    std::string ignored;
    return file_.read(buffer, room, ignored);
  }
  std::uint64_t size() const override { return file_.size(); }
  const std::string& name() const override { return name_; }

 private:
  std::string name_;
  platform::RegularFileReader file_;
};

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const std::string& path, std::string& error) {
  auto source = std::make_unique<FileSource>(path);
  if (!source->open(error)) return nullptr;
  return source;
}

LineReader::LineReader(ByteSource& source, std::size_t longest_line)
    : source_(source),
      longest_line_(longest_line),
      buffer_(std::make_unique<char[]>(kBufferSize)) {}

bool LineReader::refill() {
  if (at_end_) return false;
  long got = source_.read(buffer_.get(), kBufferSize);
  begin_ = 0;
  end_ = 0;
  if (got < 0) {
    failed_ = true;
    at_end_ = true;
    return false;
  }
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  bytes_read_ += static_cast<std::uint64_t>(got);
  return true;
}

void LineReader::keep(const char* piece, std::size_t length) {
  std::size_t room = longest_line_ - std::min(long_line_.size(), longest_line_);
  // One byte past the bound is kept while the line goes on, so that a line of exactly the
  // bound's length followed by its CR is told from a longer one; it is cut off at the end.
  std::size_t taken = std::min(length, room + 1);
  if (long_line_.size() <= longest_line_) long_line_.append(piece, taken);
  if (taken < length) too_long_ = true;
}

bool LineReader::next(std::string_view& line) {
  long_line_.clear();
  too_long_ = false;
  bool spans = false;
  for (;;) {
    if (begin_ == end_ && !refill()) {
      if (failed_ || (!spans && long_line_.empty())) return false;
      break;  // last line without a line end
    }
    const char* start = buffer_.get() + begin_;
    const void* found = std::memchr(start, '\n', end_ - begin_);
    if (found == nullptr) {
      keep(start, end_ - begin_);
      spans = true;
      begin_ = end_;
      continue;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    begin_ += length + 1;
    if (spans) {
      keep(start, length);
      break;
    }
    line = std::string_view(start, length);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > longest_line_) {
      too_long_ = true;
      line = line.substr(0, longest_line_);
    }
    ++line_number_;
    return true;
  }
  line = long_line_;
  while (!too_long_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > longest_line_) {
    too_long_ = true;
    line = line.substr(0, longest_line_);
  }
  ++line_number_;
  return true;
}

}  // namespace keldrun::tools
