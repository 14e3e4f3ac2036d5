// SPDX-License-Identifier: MIT
// Rows with a stray separator: a "|" (or the Canadian list's ";") typed inside a value
// splits it in two and gives the row one field more than its layout has. Such a row is kept
// when there is exactly one way to join adjacent fields back together inside its free-text
// columns (names, street, city, titles) that gives a row of a layout whose checked columns
// (identifiers, codes, dates, and every column's published width) are valid. The layouts are
// tried widest first, so that a row is taken to have gained as few separators as will do,
// and the first that gives any way decides; a separator inside a value has text on both
// sides of it, so a join never takes in a blank piece. Any other row with too many fields
// stays malformed.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace keldrun::tools {

// What one column of a layout may hold.
struct ColumnRule {
  bool free_text = false;                           // a value a stray separator may sit inside
  std::size_t room = 0;                             // longest value in bytes, 0 for no limit
  bool (*valid)(std::string_view value) = nullptr;  // nullptr: anything within the room
};

struct StrayRepair {
  enum class Outcome { kNone, kRepaired, kAmbiguous };
  Outcome outcome = Outcome::kNone;
  std::vector<std::string_view> fields;  // the repaired row's fields (kRepaired)
  std::vector<std::size_t> joined;       // columns that took in a separator (kRepaired)
};

// The most separators a repair puts back into one row.
inline constexpr std::size_t kMostJoins = 4;

// Tries to repair the row `raw`, whose fields are consecutive pieces of one text separated by
// single separator characters (so that a joined field is again a view of that text). Each
// layout is the first `width` columns of `rules`, for every width in `widths` below the
// row's field count by at most kMostJoins, tried widest first.
StrayRepair repair_stray_separators(const std::vector<std::string_view>& raw,
                                    const std::vector<ColumnRule>& rules,
                                    const std::vector<std::size_t>& widths);

}  // namespace keldrun::tools
