// Buffered line reading over files and zip entries (see line_reader.h).
#include "import/line_reader.h"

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

LineReader::LineReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique<char[]>(kBufferSize)) {}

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

bool LineReader::next(std::string_view& line) {
  long_line_.clear();
  bool spans = false;
  for (;;) {
    if (begin_ == end_ && !refill()) {
      // A read error drops the partial line gathered so far. At a plain end, spans tells an
      // unfinished last line, which is delivered, from a stream that closed with a line feed,
      // which yields no extra empty line.
      if (failed_ || (!spans && long_line_.empty())) return false;
      break;  // last line without a line end
    }
    const char* start = buffer_.get() + begin_;
    const void* found = std::memchr(start, '\n', end_ - begin_);
    if (found == nullptr) {
      // The piece is copied because the next refill() overwrites the buffer from its start.
      long_line_.append(start, end_ - begin_);
      spans = true;
      begin_ = end_;
      continue;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    begin_ += length + 1;
    if (spans) {
      // With CR at the end of one buffer and LF first in the next, length is 0 here and the CR is
      // trimmed from the joined text below.
      long_line_.append(start, length);
      break;
    }
    line = std::string_view(start, length);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number_;
    return true;
  }
  line = long_line_;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_number_;
  return true;
}

}  // namespace keldrun::tools
