// SPDX-License-Identifier: MIT
// Copies and joins of NUL-terminated texts into fixed rooms, and the number reading rule
// shared by the command line and the configuration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrun {

// Copies at most room - 1 characters of `text` into `out` and ends it with a NUL.
void copy_cut(char* out, size_t room, const char* text);

// Writes `a` followed by `b` into `out`. False, with `out` empty, when the whole text does
// not fit the room: a path is never cut.
bool join_to_room(char* out, size_t room, const char* a, const char* b);

// Reads a decimal number the way the door's command line and configuration are read:
// leading white space, one optional sign, digits up to the first non-digit; no digits
// gives 0. The value wraps like the two's complement number it is stored into.
int32_t read_decimal_32(const char* text);
int16_t read_decimal_16(const char* text);

// The same reading rule for a number that must lie between `low` and `high` as written: true,
// with `value` set, when there are digits and the number they give, not its low bits, lies
// within the bounds.
bool read_decimal_within(const char* text, int32_t low, int32_t high, int32_t& value);

}  // namespace keldrun
