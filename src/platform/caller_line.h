// SPDX-License-Identifier: MIT
// The caller's connection as the host tool holds it: a descriptor to read keystrokes from
// and one to write to (standard input and output, or one socket the board handed over),
// read with a time limit and written in full.
#pragma once

#include <cstddef>
#include <string>

namespace keldrun::platform {

// True when `fd` is open and a socket; otherwise false with `reason` ("not open", "not a
// socket").
bool is_open_socket(int fd, std::string& reason);

// True when `fd` is a terminal.
bool is_terminal(int fd);

// Closes `fd`.
void close_descriptor(int fd);

// Keeps `fd` from being inherited by the programs this process starts.
void keep_from_children(int fd);

// What waiting for input gave.
enum class WaitResult { kReadable, kTimedOut, kInterrupted };

// Waits until `fd` can be read, at most `timeout_seconds` (negative: without limit), or a
// signal arrives.
WaitResult wait_readable(int fd, double timeout_seconds);

// Reads what is there, up to `room` bytes: the count, 0 at end of input, -1 on a read error
// (`reason` says which); a signal before anything arrived gives -2.
long read_some(int fd, char* bytes, std::size_t room, std::string& reason);

// Writes all of `bytes`; false when the other end has gone (a hang-up) or writing fails.
bool write_all(int fd, const char* bytes, std::size_t count);

}  // namespace keldrun::platform
