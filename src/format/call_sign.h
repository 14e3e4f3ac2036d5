// SPDX-License-Identifier: MIT
// The written form of a call sign: what the full display and the list lines show of a stored
// six-character call sign (record_layout.h), and the compact target a cross-reference line
// holds. One rule for the door and the tools.
#pragma once

#include <cstddef>

namespace keldrun::format {

// Rewrites the NUL-terminated `text` in place: its ASCII letters and digits move to the front
// in their order, and every other byte (blanks, punctuation, bytes above 127) is dropped and
// made up for by a blank on the right, so the text keeps its length ("Q 1ZZ " gives
// "Q1ZZ  "). Returns how many letters and digits lead the text: the length of the written
// form without its blank fill ("Q1ZZ", 4).
size_t compact_call_sign(char* text);

}  // namespace keldrun::format
