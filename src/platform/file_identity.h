// Whether two paths name one file, so that a tool can refuse to write over its own input.
#pragma once

#include <string>

namespace keldrun::platform {

// True when `a` and `b` both exist and name the same file (the same device and inode, so
// that links and different spellings of a path count).
bool same_file(const std::string& a, const std::string& b);

}  // namespace keldrun::platform
