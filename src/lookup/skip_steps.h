// SPDX-License-Identifier: MIT
// The trial jumps with which the name search crosses long stretches of the name database.
#pragma once

#include <cstdint>

#include "engine/database.h"

namespace keldrun {

// Jump distances in bytes, tried in this order; each is repeated until it is refused.
inline constexpr int32_t SKIP_STEPS[] = {100000, 10000, 1000};

// The line at the offset a trial jump starts from, which every trial jump from there compares
// with the line it lands on. A refused jump leaves the start where it was and an accepted one
// moves it to the line it landed on, so a run of jumps reads each start line once.
struct JumpStart {
  char line[LINE_READ_SIZE + 1];
  bool known = false;  // line holds the line at the start offset

  // The jump that landed on `landed_line` is taken: its line is the next start.
  void take(const char* landed_line);
};

// The two lines one trial jump of `jump` bytes over the name database `names` looks at: the
// line at offset `at` (`here.line`, read unless known) and the first whole line after
// at + jump (`landed_line`, LINE_READ_SIZE + 1 bytes). Returns the landed line's start offset;
// 0 when the target lies at or past the end of the file or a line cannot be read. The file's
// read position is its own: every caller seeks before it reads.
int32_t read_trial_jump(platform::File& names, int32_t at, int32_t jump, JumpStart& here,
                        char* landed_line);

}  // namespace keldrun
