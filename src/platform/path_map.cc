// SPDX-License-Identifier: MIT
// POSIX implementation of the door's path mapping (see path_map.h).
#include "platform/path_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace keldrun::platform {
namespace {

bool exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

// Appends `text` of `len` bytes to out; false when it does not fit.
bool append(char* out, size_t out_size, size_t& used, const char* text, size_t len) {
  if (used + len >= out_size) return false;
  std::memcpy(out + used, text, len);
  used += len;
  out[used] = '\0';
  return true;
}

// Rebuilds `path` in place, replacing each component that does not exist as written by an
// entry of its directory whose name differs only in case. Stops at the first component
// with no such entry and keeps the rest as written.
void match_components_ignoring_case(char* path, size_t path_size) {
  char result[kMappedPathRoom];
  size_t used = 0;
  const char* rest = path;
  if (*rest == '/') {
    append(result, sizeof result, used, "/", 1);
    while (*rest == '/') ++rest;
  }
  while (*rest != '\0') {
    const char* end = std::strchr(rest, '/');
    size_t len = end ? static_cast<size_t>(end - rest) : std::strlen(rest);
    size_t mark = used;
    if (!append(result, sizeof result, used, rest, len)) return;
    if (!exists(result)) {
      result[mark] = '\0';
      const char* directory = mark == 0 ? "." : result;
      char found[256] = "";
      if (len < sizeof found) {
        if (DIR* dir = opendir(directory)) {
          while (dirent* entry = readdir(dir)) {
            if (std::strlen(entry->d_name) == len && strncasecmp(entry->d_name, rest, len) == 0) {
              std::memcpy(found, entry->d_name, len + 1);
              break;
            }
          }
          closedir(dir);
        }
      }
      used = mark;
      if (found[0] == '\0') {
        append(result, sizeof result, used, rest, std::strlen(rest));
        break;
      }
      append(result, sizeof result, used, found, len);
    }
    rest += len;
    if (*rest == '/') {
      if (!append(result, sizeof result, used, "/", 1)) return;
      while (*rest == '/') ++rest;
    }
  }
  if (used < path_size) std::memcpy(path, result, used + 1);
}

}  // namespace

bool map_path_as_written(const char* door_path, char* out, size_t out_size) {
  if (out_size == 0) return false;
  size_t used = 0;
  out[0] = '\0';
  const char* rest = door_path;
  if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    char name[] = "KELDRUN_DRIVE_X";
    name[sizeof name - 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    const char* root = std::getenv(name);
    if (root == nullptr || root[0] == '\0') return false;
    if (!append(out, out_size, used, root, std::strlen(root))) return false;
    rest += 2;
    if (out[used - 1] != '/' && *rest != '\\' && *rest != '/' && *rest != '\0') {
      if (!append(out, out_size, used, "/", 1)) return false;
    }
  }
  for (; *rest != '\0'; ++rest) {
    char c = *rest == '\\' ? '/' : *rest;
    if (!append(out, out_size, used, &c, 1)) return false;
  }
  return true;
}

bool match_name_in_directory(int dir_fd, const char* name, char* found, size_t found_size) {
  // A descriptor of its own, so that reading the entries moves no offset the caller shares.
  int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  bool matched = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name) == 0 && std::strlen(entry->d_name) < found_size) {
      std::memcpy(found, entry->d_name, std::strlen(entry->d_name) + 1);
      matched = true;
      break;
    }
  }
  closedir(dir);
  return matched;
}

void match_path_case(char* path, size_t path_size) {
  if (path[0] != '\0' && !exists(path)) match_components_ignoring_case(path, path_size);
}

bool map_path(const char* door_path, char* out, size_t out_size) {
  if (!map_path_as_written(door_path, out, out_size)) return false;
  match_path_case(out, out_size);
  return true;
}

}  // namespace keldrun::platform
