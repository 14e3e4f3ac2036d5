// SPDX-License-Identifier: MIT
// Splitting test texts: record lines into fields, files into lines.
#pragma once

#include <string>
#include <vector>

namespace keldrun::testing {

// Every piece of `text` between separators, the empty ones (also at the end) included.
std::vector<std::string> split_text(const std::string& text, char separator);

}  // namespace keldrun::testing
