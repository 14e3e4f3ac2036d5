// SPDX-License-Identifier: MIT
// The caller's line editing (see line_editor.h).
#include "host/line_editor.h"

#include <utility>

namespace keldrun::tools::host {
namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;
constexpr const char* kEraseOnScreen = "\b \b";
constexpr const char* kNewLineOnScreen = "\r\n";

bool is_utf8_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

bool LineEditor::take(unsigned char byte, std::string& echo) {
  // A key's escape sequence: ESC, then "[" and parameters up to a final byte from "@" to
  // "~", or "O" and one byte, or one other byte.
  if (escape_ == Escape::kStarted) {
    escape_ = byte == '[' || byte == 'O' ? Escape::kSequence : Escape::kNone;
    return false;
  }
  if (escape_ == Escape::kSequence) {
    if (byte >= 0x40 && byte <= 0x7E) escape_ = Escape::kNone;
    return false;
  }
  if (byte == kEscape) {
    after_carriage_return_ = false;
    escape_ = Escape::kStarted;
    return false;
  }
  bool after_cr = std::exchange(after_carriage_return_, false);
  // CR LF and CR NUL end one line, not two.
  if (after_cr && (byte == kLineFeed || byte == kNul)) return false;
  if (byte == kCarriageReturn || byte == kLineFeed) {
    after_carriage_return_ = byte == kCarriageReturn;
    echo += kNewLineOnScreen;
    ended_ = std::exchange(line_, std::string());
    return true;
  }
  if (byte == kBackspace || byte == kDelete) {
    erase_one(echo);
    return false;
  }
  if (byte < 0x20) return false;  // other control bytes never reach the door
  if (line_.size() >= room_) {
    echo.push_back(static_cast<char>(kBell));  // refused, not cut: the caller hears it
    return false;
  }
  line_.push_back(static_cast<char>(byte));
  echo.push_back(static_cast<char>(byte));
  return false;
}

std::string LineEditor::take_line() {
  return std::exchange(ended_, std::string());
}

void LineEditor::erase_one(std::string& echo) {
  if (line_.empty()) return;
  // A UTF-8 character is erased whole: its continuation bytes and the byte that leads them.
  std::size_t end = line_.size();
  std::size_t start = end - 1;
  std::size_t continuation = 0;
  while (start > 0 && continuation < 3 &&
         is_utf8_continuation(static_cast<unsigned char>(line_[start]))) {
    --start;
    ++continuation;
  }
  unsigned char lead = static_cast<unsigned char>(line_[start]);
  if (continuation == 0 || lead < 0xC0) start = end - 1;
  line_.erase(start);
  echo += kEraseOnScreen;
}

}  // namespace keldrun::tools::host
