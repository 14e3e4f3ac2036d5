// SPDX-License-Identifier: MIT
// DOS text mode as the door's files read it: a CR byte is dropped, a Ctrl-Z byte ends the
// text. copy_bytes applies it to one stretch of a file's buffer.
#pragma once

#include <cstddef>

namespace keldrun::platform {

inline constexpr unsigned char kCarriageReturn = '\r';
inline constexpr unsigned char kControlZ = 26;

// What copy_bytes did with one stretch of the buffer.
struct CopiedRun {
  size_t used = 0;       // raw bytes consumed from the buffer
  size_t delivered = 0;  // bytes placed in the destination
  bool stopped = false;  // the text ended (Ctrl-Z) or, when asked for, a line feed was placed
  long last_cr = -1;     // where among the raw bytes consumed the last CR dropped stood
};

// Copies from `available` buffered bytes at `from` into `out` (at most `room` bytes placed,
// at most `room` raw bytes taken), text mode dropping CR bytes and stopping before a Ctrl-Z,
// and with `to_newline` stopping after the first line feed. Called again by its callers
// while they have room, it gives the same result as taking the bytes one at a time.
CopiedRun copy_bytes(const unsigned char* from, size_t available, unsigned char* out, size_t room,
                     bool text, bool to_newline);

}  // namespace keldrun::platform
