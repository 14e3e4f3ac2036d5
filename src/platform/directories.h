// SPDX-License-Identifier: MIT
// Directories the tools write into: made with their missing parents, and told apart from
// other files, each failure reported with the path and the system's words for it.
#pragma once

#include <string>
#include <vector>

namespace keldrun::platform {

// Creates the directory `path` (mode 0755 less the umask) and any missing parents; an
// existing directory is success. False with `error` set: "PATH: cannot create: reason" for
// the first directory that could not be made, "PATH: not a directory" when `path` names a
// file.
bool make_directories(const std::string& path, std::string& error);

// Whether `path` names a directory (a symbolic link to one counts). False with `error` set to
// the system's words when nothing can be found at `path`.
bool directory_or_file(const std::string& path, bool& is_directory, std::string& error);

// The names in the directory `path` ("." and ".." left out), sorted. False with `error` set
// ("PATH: cannot read: reason") when it cannot be read.
bool directory_entries(const std::string& path, std::vector<std::string>& names,
                       std::string& error);

// Syncs the directory `path`, so that the renames in it survive a crash (nothing happens
// when it cannot be opened).
void sync_directory(const std::string& path);

}  // namespace keldrun::platform
