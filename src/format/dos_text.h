// SPDX-License-Identifier: MIT
// DOS text mode, the rule by which every text file of the directory is read, by the door's
// files and by the checker over a database held in memory alike: a CR byte is dropped, a
// Ctrl-Z byte ends the text. copy_dos_text applies it to one stretch of bytes.
#pragma once

#include <cstddef>

namespace keldrun::format {

inline constexpr unsigned char kCarriageReturn = '\r';
inline constexpr unsigned char kControlZ = 26;

// What copy_dos_text did with one stretch of bytes.
struct CopiedRun {
  size_t used = 0;       // raw bytes consumed from the buffer
  size_t delivered = 0;  // bytes placed in the destination
  bool stopped = false;  // the text ended (Ctrl-Z) or, when asked for, a line feed was placed
  long last_cr = -1;     // where among the raw bytes consumed the last CR dropped stood
};

// Copies from `available` bytes at `from` into `out` (at most `room` bytes placed, at most
// `room` raw bytes taken), with `text` dropping CR bytes and stopping before a Ctrl-Z (without
// it the bytes go as they are), and with `to_newline` stopping after the first line feed.
// Called again while the destination has room, it gives the same result as taking the bytes
// one at a time.
CopiedRun copy_dos_text(const unsigned char* from, size_t available, unsigned char* out,
                        size_t room, bool text, bool to_newline);

}  // namespace keldrun::format
