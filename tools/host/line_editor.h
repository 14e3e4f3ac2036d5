// SPDX-License-Identifier: MIT
// The line editing a door kit does for its door when the caller's keystrokes arrive one by
// one (a telnet client or terminal program in character mode): printable characters are
// echoed, BS and DEL erase on the caller's screen, CR, CR LF, CR NUL and LF each end one
// line, other control bytes are dropped (and the sequences cursor and function keys send,
// ESC [ ... or ESC O x, whole), and a line is kept to the door's input room.
#pragma once

#include <cstddef>
#include <string>

namespace keldrun::tools::host {

class LineEditor {
 public:
  // `room`: the most bytes a line may hold; a character past it is refused with a bell.
  explicit LineEditor(std::size_t room) : room_(room) {}

  // Takes one byte from the caller and appends what the caller's screen must show to `echo`.
  // True when the byte ended a line; take_line() then gives it.
  bool take(unsigned char byte, std::string& echo);

  // The line the last take() ended, and a new empty line begun.
  std::string take_line();

  // What has been typed of the line so far.
  const std::string& typed() const { return line_; }

 private:
  void erase_one(std::string& echo);

  std::size_t room_;
  std::string line_;
  std::string ended_;
  bool after_carriage_return_ = false;
  enum class Escape { kNone, kStarted, kSequence } escape_ = Escape::kNone;
};

}  // namespace keldrun::tools::host
