// SPDX-License-Identifier: MIT
// POSIX side of the database directory's generations: the build lock (flock on a sibling
// file), removing a generation, the check of a generation's files, and the switches, each
// one renameat2 exchange of two names.
#include "platform/directory_generation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/directories.h"
#include "platform/unnamed_file.h"

namespace keldrun::platform {
namespace {

std::string system_error(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// Syncs the directory holding `path`, so that a rename there survives a crash.
void sync_parent(const std::string& path) {
  sync_directory(parent_of(path));
}

// The tag of the generation directory at `path`; 0 when there is none.
uint16_t tag_of_path(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  return generation_tag_of(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                           static_cast<int64_t>(info.st_mtim.tv_sec),
                           static_cast<int64_t>(info.st_mtim.tv_nsec));
}

// Why the open file `fd` may not serve as the lock file, "" when it may: it must be a regular
// file of this user's with no other name, so that writing it can change no other file.
std::string unfit_lock_file(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  if (info.st_nlink != 1) {
    return "has " + std::to_string(info.st_nlink) + " names (a hard link to another file)";
  }
  if (info.st_uid != geteuid()) return "belongs to another user";
  return "";
}

// Opens the lock file of `dir` with `flags` when it is fit to be one; -1 otherwise.
int open_lock_file(const std::string& dir, int flags) {
  int fd = open((dir + kLockSuffix).c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd >= 0 && !unfit_lock_file(fd).empty()) {
    close(fd);
    return -1;
  }
  return fd;
}

// The tags of past generations kept in the lock file of `dir`, newest first: 16-bit
// little-endian numbers one after the other. A missing or short file gives what it holds.
std::vector<uint16_t> remembered_tags(const std::string& dir) {
  std::vector<uint16_t> tags;
  int fd = open_lock_file(dir, O_RDONLY);
  if (fd < 0) return tags;
  unsigned char bytes[kRememberedTags * 2];
  ssize_t got = pread(fd, bytes, sizeof bytes, 0);
  close(fd);
  for (ssize_t i = 0; i + 1 < got; i += 2) {
    tags.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return tags;
}

// Writes `tags` (newest first, at most kRememberedTags) into the lock file of `dir`. The
// file is the one the builds lock, so it is written in place, never replaced: a torn write
// only loses memory of old tags.
void remember_tags(const std::string& dir, const std::vector<uint16_t>& tags) {
  int fd = open_lock_file(dir, O_WRONLY);
  if (fd < 0) return;
  unsigned char bytes[kRememberedTags * 2];
  std::size_t count = std::min(tags.size(), kRememberedTags);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(tags[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(tags[i] >> 8);
  }
  if (pwrite(fd, bytes, 2 * count, 0) == static_cast<ssize_t>(2 * count)) {
    if (ftruncate(fd, static_cast<off_t>(2 * count)) == 0) fsync(fd);
  }
  close(fd);
}

// Moves the modification time of the staging directory on, a microsecond at a time, until
// its tag is none of `taken`; then records it as the newest remembered tag.
bool give_staging_a_fresh_tag(const std::string& dir, const std::string& staging,
                              std::vector<uint16_t> taken, std::string& error) {
  for (const std::string& kept : {dir, dir + kPreviousSuffix}) {
    if (uint16_t tag = tag_of_path(kept); tag != 0) taken.push_back(tag);
  }
  uint16_t tag = tag_of_path(staging);
  for (int tries = 0; std::find(taken.begin(), taken.end(), tag) != taken.end(); ++tries) {
    struct stat info;
    if (tries == 100000 || stat(staging.c_str(), &info) != 0) {
      error = system_error(staging, "cannot give the new generation a tag of its own");
      return false;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = info.st_mtim;
    times[1].tv_nsec += 1000;
    if (times[1].tv_nsec >= 1000000000L) {
      times[1].tv_nsec -= 1000000000L;
      times[1].tv_sec += 1;
    }
    if (utimensat(AT_FDCWD, staging.c_str(), times, 0) != 0) {
      error = system_error(staging, "cannot give the new generation a tag of its own");
      return false;
    }
    tag = tag_of_path(staging);
  }
  std::vector<uint16_t> remembered = remembered_tags(dir);
  remembered.insert(remembered.begin(), tag);
  remember_tags(dir, remembered);
  return true;
}

// Moves the generation at `from` to `to`; nothing at `from` is success.
bool move_generation(const std::string& from, const std::string& to, std::string& error) {
  if (rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return true;
  error = system_error(from, "cannot rename");
  return false;
}

}  // namespace

std::string parent_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint16_t generation_tag_of(uint64_t device, uint64_t inode, int64_t changed_seconds,
                           int64_t changed_nanoseconds) {
  uint64_t mixed = inode ^ (device * 0x9E3779B97F4A7C15ULL);
  mixed ^= static_cast<uint64_t>(changed_seconds) * 0xC2B2AE3D27D4EB4FULL;
  mixed ^= static_cast<uint64_t>(changed_nanoseconds) * 0x165667B19E3779F9ULL;
  mixed ^= mixed >> 31;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 29;
  uint16_t tag = static_cast<uint16_t>(mixed ^ (mixed >> 16) ^ (mixed >> 32) ^ (mixed >> 48));
  return tag == 0 ? 1 : tag;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);
}

DirectoryLock::Result DirectoryLock::lock(const std::string& dir, bool wait, std::string& error) {
  std::string path = dir + kLockSuffix;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? path + ": not used as the lock file: it is a symbolic link"
                           : system_error(path, "cannot open the lock file");
    if (errno == ELOOP) error += "; remove it while no build of " + dir + " runs, and run again";
    return Result::kFailed;
  }
  if (std::string unfit = unfit_lock_file(fd); !unfit.empty()) {
    error = path + ": not used as the lock file: it " + unfit + "; remove it while no build of " +
            dir + " runs, and run again";
    close(fd);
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

std::string incomplete_generation(const std::string& path, GenerationFiles files) {
  struct stat self;
  if (lstat(path.c_str(), &self) == 0 && S_ISLNK(self.st_mode)) {
    return path + ": a symbolic link, not a generation of its own";
  }
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return path + ": a symbolic link, not a generation of its own";
    if (errno == ENOTDIR) return path + ": not a directory";
    return system_error(path, "cannot open");
  }
  std::string reason;
  for (std::size_t n = 0; n < files.count && reason.empty(); ++n) {
    struct stat info;
    if (fstatat(fd, files.names[n], &info, AT_SYMLINK_NOFOLLOW) != 0) {
      reason = path + "/" + files.names[n] + (errno == ENOENT ? ": missing" : ": cannot examine");
    } else if (!S_ISREG(info.st_mode)) {
      reason = path + "/" + files.names[n] + ": not a regular file";
    }
  }
  close(fd);
  return reason;
}

bool clear_leftovers(const std::string& dir, std::string& error) {
  const std::string next = dir + kNextSuffix;
  const std::string previous = dir + kPreviousSuffix;
  const std::string removing = dir + kRemovingSuffix;
  if (!remove_generation(dir + kStagingSuffix, error) ||
      !remove_generation(dir + kUpdateWorkSuffix, error) || !remove_generation(removing, error)) {
    return false;
  }
  struct stat info;
  if (lstat(next.c_str(), &info) != 0) return true;
  // The switch remembers the new generation's tag before it renames anything: DIR carrying
  // that newest tag means the exchange was made, and DIR.keldrun-next then holds the
  // generation it replaced.
  std::vector<uint16_t> remembered = remembered_tags(dir);
  const uint16_t newest = remembered.empty() ? 0 : remembered.front();
  const bool replaced = S_ISDIR(info.st_mode) && newest != 0 && tag_of_path(dir) == newest &&
                        tag_of_path(next) != newest;
  if (!replaced) return remove_generation(next, error);
  if (!move_generation(previous, removing, error) || !move_generation(next, previous, error)) {
    return false;
  }
  sync_parent(dir);
  return remove_generation(removing, error);
}

bool switch_to_staging(const std::string& dir, std::string& error, std::string& warning) {
  std::string staging = dir + kStagingSuffix;
  std::string next = dir + kNextSuffix;
  std::string previous = dir + kPreviousSuffix;
  std::string removing = dir + kRemovingSuffix;
  PathKind live = path_kind(dir);
  if (live == PathKind::kOther) {
    error = dir + ": not a directory";
    return false;
  }
  if (!give_staging_a_fresh_tag(dir, staging, remembered_tags(dir), error)) return false;
  if (live == PathKind::kMissing) {
    if (rename(staging.c_str(), dir.c_str()) != 0) {
      error = system_error(dir, "cannot rename the new generation into place");
      return false;
    }
    sync_parent(dir);
    return true;
  }
  // Leftovers of a killed switch under these names would make the renames below fail.
  if (!remove_generation(next, error) || !remove_generation(removing, error)) return false;
  // The complete new generation goes under the name that only ever holds a complete one, and
  // is exchanged from there with the live one. For the instant before the generation it
  // replaces is renamed to the previous one, a door run finds it under that name.
  if (rename(staging.c_str(), next.c_str()) != 0) {
    error = system_error(next, "cannot rename the new generation");
    return false;
  }
  if (renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE) != 0) {
    error = system_error(dir, "cannot exchange with the new generation");
    rename(next.c_str(), staging.c_str());  // for the caller to remove
    return false;
  }
  // The previous generation leaves its name whole, before a file of it is deleted; should the
  // renames not happen (a crash), the next build ends them (clear_leftovers).
  if (!move_generation(previous, removing, error) || !move_generation(next, previous, error)) {
    warning = error + "; the new generation is live all the same";
    error.clear();
    sync_parent(dir);
    return true;
  }
  sync_parent(dir);
  if (!remove_generation(removing, warning)) {
    warning += "; the new generation is live all the same, and the next build removes it";
  }
  return true;
}

bool switch_to_previous(const std::string& dir, GenerationFiles files, std::string& error) {
  std::string previous = dir + kPreviousSuffix;
  struct stat info;
  if (lstat(previous.c_str(), &info) != 0 && errno == ENOENT) {
    error = dir + ": no previous generation to switch back to";
    return false;
  }
  if (std::string reason = incomplete_generation(previous, files); !reason.empty()) {
    error = reason + "; the previous generation is not complete; " + dir + " is unchanged";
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
  if (fd < 0 && lacks_unnamed_files(errno)) {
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
