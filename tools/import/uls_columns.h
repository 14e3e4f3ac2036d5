// SPDX-License-Identifier: MIT
// What each column of the US dump's HD.dat, EN.dat and AM.dat rows may hold, in their current
// layouts (59, 30 and 18 fields; the older layouts are the first columns of these): the
// published width of every column, which ones are identifiers, codes and dates and must read
// as such, and which hold free text (names, street, city, the certifier's title). The repair
// of a row with a stray "|" (stray_separator.h) judges its candidates against these.
#pragma once

#include <vector>

#include "import/stray_separator.h"

namespace keldrun::tools {

const std::vector<ColumnRule>& uls_header_columns();
const std::vector<ColumnRule>& uls_entity_columns();
const std::vector<ColumnRule>& uls_amateur_columns();

}  // namespace keldrun::tools
