// SPDX-License-Identifier: MIT
// Test-side builders for the door's fixed-column list lines. They are written from the
// documented column layout with plain string operations, sharing nothing with the door's
// formatter, so that a list-line test compares the door against an independent oracle.
#pragma once

#include <string>

namespace keldrun::testing {

// `text` cut to `width` characters and filled with blanks on the right to exactly `width`.
std::string column(const std::string& text, size_t width);

// The name list line: call sign right-aligned in 6 columns, two blanks, the class, two blanks, the
// name text in 61 columns, a blank, the line feed (74 bytes in all).
std::string name_list_line(const std::string& call, const std::string& licence_class,
                           const std::string& name_text);

// The ZIP list line: call, two blanks, class, two blanks, name text in 26 columns, a blank,
// street in 23, a blank, city in 16, the line feed.
std::string zip_list_line(const std::string& call, const std::string& licence_class,
                          const std::string& name_text, const std::string& street,
                          const std::string& city);

// The city list line: call, two blanks, class, two blanks, name text in 31 columns, a blank,
// street in 28; then a six-character postal code as "A1A 1A1" written over the blank after
// the street, or any other code in 5 columns after that blank; the line feed.
std::string city_list_line(const std::string& call, const std::string& licence_class,
                           const std::string& name_text, const std::string& street,
                           const std::string& zip);

}  // namespace keldrun::testing
