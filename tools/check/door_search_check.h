// The check that the door's own search (index search, window set-up, bisection and scan of
// the engine) finds every line of a database by its key: the call sign, the last name (as
// much as the door's 20-character room holds), the ZIP code, or the state and city. The
// searches run in this process over the database and index as read into memory, through the
// engine's outcome API, so that whatever a search comes to is a value this check reports.
#pragma once

#include <functional>
#include <string>

#include "check/database_text.h"
#include "check/problem_list.h"

namespace keldrun::tools::check {

// `index_path` is the database's index. True when every search found its line.
// `progress`, when given, is told now and then how many searches were made, of how many.
using SearchProgress = std::function<void(std::size_t done, std::size_t total)>;
bool check_door_searches(const std::string& index_path, const DatabaseText& text,
                         ProblemList& problems, const SearchProgress& progress = {});

}  // namespace keldrun::tools::check
