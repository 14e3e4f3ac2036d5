// POSIX side of the database directory's generations: the build lock (flock on a sibling
// file), removing a generation, and the switches, each one renameat2 exchange of two names.
#include "platform/directory_generation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace keldrun::platform {
namespace {

std::string system_error(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

std::string parent_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Syncs the directory holding `path`, so that a rename there survives a crash.
void sync_parent(const std::string& path) {
  int fd = open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool exchange(const std::string& a, const std::string& b, std::string& error) {
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
    error = system_error(b, "cannot exchange with the new generation");
    return false;
  }
  return true;
}

}  // namespace

uint16_t generation_tag_of(uint64_t device, uint64_t inode) {
  uint64_t mixed = inode ^ (device * 0x9E3779B97F4A7C15ULL);
  uint16_t tag = static_cast<uint16_t>(mixed ^ (mixed >> 16) ^ (mixed >> 32) ^ (mixed >> 48));
  return tag == 0 ? 1 : tag;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);
}

DirectoryLock::Result DirectoryLock::lock(const std::string& dir, bool wait, std::string& error) {
  std::string path = dir + kLockSuffix;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = system_error(path, "cannot open the lock file");
    return Result::kFailed;
  }
  int got;
  do {
    got = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (got != 0 && errno == EINTR);
  if (got != 0) {
    bool busy = errno == EWOULDBLOCK;
    error = busy ? dir + ": another build of this directory is running"
                 : system_error(path, "cannot lock");
    close(fd);
    return busy ? Result::kBusy : Result::kFailed;
  }
  fd_ = fd;
  return Result::kLocked;
}

PathKind path_kind(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return errno == ENOENT ? PathKind::kMissing : PathKind::kOther;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return PathKind::kDirectory;
  }
  return PathKind::kOther;
}

bool remove_generation(const std::string& path, std::string& error) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = system_error(path, "cannot remove");
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (unlink(path.c_str()) == 0) return true;
    error = system_error(path, "cannot remove");
    return false;
  }
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    error = system_error(path, "cannot read");
    return false;
  }
  int dir_fd = dirfd(dir);
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (unlinkat(dir_fd, entry->d_name, 0) != 0 && errno != ENOENT) {
      error = system_error(path + "/" + entry->d_name, "cannot remove");
      ok = false;
      break;
    }
  }
  closedir(dir);
  if (ok && rmdir(path.c_str()) != 0 && errno != ENOENT) {
    error = system_error(path, "cannot remove");
    ok = false;
  }
  return ok;
}

bool make_directory(const std::string& path, std::string& error) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  error = system_error(path, "cannot create");
  return false;
}

bool switch_to_staging(const std::string& dir, std::string& error) {
  std::string staging = dir + kStagingSuffix;
  std::string previous = dir + kPreviousSuffix;
  PathKind live = path_kind(dir);
  if (live == PathKind::kOther) {
    error = dir + ": not a directory";
    return false;
  }
  if (live == PathKind::kMissing) {
    if (rename(staging.c_str(), dir.c_str()) != 0) {
      error = system_error(dir, "cannot rename the new generation into place");
      return false;
    }
    sync_parent(dir);
    return true;
  }
  if (!remove_generation(previous, error)) return false;
  if (!exchange(staging, dir, error)) return false;
  // The staging name now holds the generation that was live; it becomes the previous one.
  // Should this rename not happen (a crash), the next build removes it as a leftover.
  if (rename(staging.c_str(), previous.c_str()) != 0) {
    error = system_error(previous, "cannot keep the previous generation");
    sync_parent(dir);
    return true;  // the new generation is live all the same
  }
  sync_parent(dir);
  return true;
}

bool switch_to_previous(const std::string& dir, std::string& error) {
  std::string previous = dir + kPreviousSuffix;
  if (path_kind(previous) != PathKind::kDirectory) {
    error = dir + ": no previous generation to switch back to";
    return false;
  }
  if (path_kind(dir) != PathKind::kDirectory) {
    error = dir + ": not a directory";
    return false;
  }
  if (renameat2(AT_FDCWD, previous.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE) != 0) {
    error = system_error(dir, "cannot exchange with the previous generation");
    return false;
  }
  sync_parent(dir);
  return true;
}

bool can_write_file(const std::string& path, std::string& error) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = path + ": not a regular file";
      return false;
    }
  } else if (errno != ENOENT) {
    error = system_error(path, "cannot write");
    return false;
  }
  std::string parent = parent_of(path);
  int fd = open(parent.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: the directory's permissions must do.
    if (access(parent.c_str(), W_OK | X_OK) == 0) return true;
  }
  if (fd < 0) {
    error = system_error(path, "cannot create");
    return false;
  }
  close(fd);
  return true;
}

}  // namespace keldrun::platform
