// SPDX-License-Identifier: MIT
// POSIX side of the tools' directories (see directories.h): mkdir, stat and readdir.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace keldrun::platform {

// Creates, examines, lists and syncs directories through plain POSIX calls, with no state kept
// between calls. For "a/b/c", make_directories tries "a", "a/b" and "a/b/c" in turn, passing over
// names that exist, and then asks directory_or_file whether the result really is a directory.
// Failures come back as false with a text built from errno, except in sync_directory, which
// reports nothing.
bool make_directories(const std::string& path, std::string& error) {
  // Each prefix ending before a "/" (after the first character, so that "/" itself is never
  // made), then the whole path.
  for (std::string::size_type end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string partial = path.substr(0, end);
    if (!partial.empty() && partial.back() != '/' && mkdir(partial.c_str(), 0755) != 0 &&
        errno != EEXIST) {
      error = partial + ": cannot create: " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  // mkdir gives EEXIST for a plain file too, so only this check tells a file at path from a
  // directory.
  bool is_directory = false;
  if (!directory_or_file(path, is_directory, error)) {
    error = path + ": cannot create: " + error;
    return false;
  }
  if (!is_directory) {
    error = path + ": not a directory";
    return false;
  }
  return true;
}

bool directory_or_file(const std::string& path, bool& is_directory, std::string& error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  is_directory = S_ISDIR(info.st_mode);
  return true;
}

void sync_directory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool directory_entries(const std::string& path, std::vector<std::string>& names,
                       std::string& error) {
  names.clear();
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  // readdir returns null both at the end and on an error; only errno tells them apart, so it is
  // zeroed before each call.
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  // Saved at once, since closedir may change errno.
  int read_error = errno;
  closedir(directory);
  if (read_error != 0) {
    error = path + ": cannot read: " + std::strerror(read_error);
    return false;
  }
  // readdir gives names in no particular order.
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace keldrun::platform
