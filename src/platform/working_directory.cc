// SPDX-License-Identifier: MIT
// POSIX side of the working directory (see working_directory.h).
#include "platform/working_directory.h"

#include <unistd.h>

#include <climits>

namespace keldrun::platform {

std::string working_directory() {
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return "";
  return path;
}

}  // namespace keldrun::platform
