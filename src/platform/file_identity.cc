// SPDX-License-Identifier: MIT
// POSIX side of file identity (see file_identity.h): stat's device, inode and
// modification time.
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace keldrun::platform {

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool modification_time(const std::string& path, long long& seconds) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  seconds = static_cast<long long>(info.st_mtim.tv_sec);
  return true;
}

}  // namespace keldrun::platform
