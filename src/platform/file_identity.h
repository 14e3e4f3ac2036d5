// SPDX-License-Identifier: MIT
// Whether two paths name one file, so that a tool can refuse to write over its own input, and
// when a file last changed, so that a download is fetched again only when it changed.
#pragma once

#include <string>

namespace keldrun::platform {

// True when `a` and `b` both exist and name the same file (the same device and inode, so
// that links and different spellings of a path count).
bool same_file(const std::string& a, const std::string& b);

// The modification time of the regular file `path` in seconds since 1970; false when there
// is no regular file there.
bool modification_time(const std::string& path, long long& seconds);

}  // namespace keldrun::platform
