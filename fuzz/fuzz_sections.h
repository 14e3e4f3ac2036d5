// SPDX-License-Identifier: MIT
// The layout of a door fuzz input: named sections, each one file of a door installation or
// the command line. A section begins with a line "%%NAME" at the start of the input or right
// after a line feed; its content runs up to the line feed before the next section's "%%" (or
// to the end of the input). fuzz/make_corpus writes seeds in this layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldrun::fuzz {

struct FuzzSection {
  std::string_view name;
  std::string_view content;
};

// The sections in input order; text before the first section header is ignored.
std::vector<FuzzSection> split_sections(std::string_view input);

}  // namespace keldrun::fuzz
