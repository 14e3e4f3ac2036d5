// SPDX-License-Identifier: MIT
// The checks of one sparse index against its database: header (mark, entry size, database
// length, block size, entry count), ascending entries, and for each block an entry at or above
// the key of the line in which the block starts, without which that line's records are missed.
#pragma once

#include <string>

#include "check/database_text.h"
#include "check/problem_list.h"

namespace keldrun::tools::check {

// True when it found nothing.
bool check_index(const std::string& path, const DatabaseText& text, ProblemList& problems);

}  // namespace keldrun::tools::check
