// SPDX-License-Identifier: MIT
// A test-side zip archive writer: entries stored without compression, laid out by hand
// from the archive format (local headers, central directory, end record), so that the
// importer's archive reading is tested without the library it reads with.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace keldrun::testing {

// The bytes of a zip archive holding `entries` (name, contents), stored uncompressed.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace keldrun::testing
