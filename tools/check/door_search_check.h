// The check that the door's own search (index search, window set-up, bisection and scan of
// the engine, run in this process) finds every line of a database by its key: the call sign,
// the last name (as much as the door's 20-character room holds), the ZIP code, or the state
// and city. Run only on a database whose file rules, order and index passed, so that none of
// the door's fatal paths is met; the searches run in child processes all the same, so that an
// unexpected end of the process cannot pass for success.
#pragma once

#include <functional>
#include <string>

#include "check/database_text.h"
#include "check/problem_list.h"

namespace keldrun::tools::check {

// `dir` holds the database and its index. True when every search found its line.
// `progress`, when given, is told now and then how many searches were made, of how many.
using SearchProgress = std::function<void(std::size_t done, std::size_t total)>;
bool check_door_searches(const std::string& dir, const DatabaseText& text, ProblemList& problems,
                         const SearchProgress& progress = {});

}  // namespace keldrun::tools::check
