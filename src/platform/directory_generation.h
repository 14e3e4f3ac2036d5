// SPDX-License-Identifier: MIT
// Generations of a database directory. The live directory DIR is always one complete set of
// files: a build writes the next set into the sibling DIR.keldrun-staging, renames it
// DIR.keldrun-next once it is complete, and then exchanges that name with DIR in one step, so
// that DIR names the new set and the old one, under DIR.keldrun-next for an instant, moves
// to DIR.keldrun-previous, where door runs that opened it still find their files, until the
// next build. The generation that was previous before is first moved out of its name (to
// DIR.keldrun-removing) and only then deleted, so that DIR.keldrun-previous never names a
// half-deleted set. Builds of one directory take turns through a lock on DIR.keldrun-lock.
// The door opens DIR once a run and every database and index relative to it (see file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keldrun::platform {

inline constexpr const char kStagingSuffix[] = ".keldrun-staging";
inline constexpr const char kPreviousSuffix[] = ".keldrun-previous";
inline constexpr const char kLockSuffix[] = ".keldrun-lock";
inline constexpr const char kNextSuffix[] = ".keldrun-next";
inline constexpr const char kRemovingSuffix[] = ".keldrun-removing";

inline constexpr const char kUpdateWorkSuffix[] = ".keldrun-update";

// The directory that holds `path`, which also holds its lock file and its other generations:
// "." for a name without a "/", "/" for one right under the root.
std::string parent_of(const std::string& path);

// The 16-bit tag of a generation, taken from its directory's identity and the time its
// contents last changed (never 0, which stands for "no generation known"). A file system may
// give a new directory the inode of one removed a moment ago; the time tells them apart, and
// a switch also makes sure the tag differs from those of the recent generations (see
// switch_to_staging), so that a list read from a removed generation is never paged on in a
// new one that happens to share its identity.
uint16_t generation_tag_of(uint64_t device, uint64_t inode, int64_t changed_seconds,
                           int64_t changed_nanoseconds);

// How many tags of past generations a directory's lock file remembers.
inline constexpr std::size_t kRememberedTags = 64;

// An exclusive lock on one database directory, held while the object lives.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  enum class Result { kLocked, kBusy, kFailed };
  // Locks `dir` (through its sibling lock file, created when missing). Without `wait`, a
  // lock another process holds gives kBusy at once; with it, the call waits for it. A lock
  // file that is not a regular file of this user's under that one name alone (a hard link
  // to another file, a symbolic link, a FIFO) is refused with kFailed and never written.
  Result lock(const std::string& dir, bool wait, std::string& error);

 private:
  int fd_ = -1;
};

// What lies at `path`: nothing, a directory, or something else.
enum class PathKind { kMissing, kDirectory, kOther };
PathKind path_kind(const std::string& path);

// Removes a generation directory: the files in it, then the directory. Nothing there is
// success. False with `error` set when something cannot be removed.
bool remove_generation(const std::string& path, std::string& error);

// Creates an empty directory (mode 0755). False with `error` set.
bool make_directory(const std::string& path, std::string& error);

// The files of one complete generation: the names a build writes into every generation.
// Other regular files in a generation are allowed.
struct GenerationFiles {
  const char* const* names;
  std::size_t count;
};

// Why the generation at `path` is not complete, "" when it is: it must be a directory of its
// own (not a symbolic link to one) holding each of `files` as a regular file.
std::string incomplete_generation(const std::string& path, GenerationFiles files);

// Run under the lock before a build, update or rollback changes anything: removes what a
// killed build or update left (DIR.keldrun-staging, DIR.keldrun-update, the generation being
// removed) and ends a switch that was cut off. A DIR.keldrun-next that holds a new generation not
// yet made live is removed; one that holds the generation a switch replaced (DIR is the newest
// generation the lock file remembers, and DIR.keldrun-next another) takes the previous generation's
// place, as the switch would have done. False with `error` set when something cannot be removed.
bool clear_leftovers(const std::string& dir, std::string& error);

// Makes the complete staging directory of `dir` live in one step: the live set becomes
// the previous one, and the previous one before it is moved out of its name and removed.
// Before the switch, the staging directory's modification time is moved on until its tag is
// none of the tags of the last kRememberedTags generations, which the lock file keeps. With
// no live directory the staging directory is simply renamed. False with `error` set, `dir`
// untouched. When the new generation is live but the replaced one could not be removed,
// true, with `warning` set (the next build removes it).
bool switch_to_staging(const std::string& dir, std::string& error, std::string& warning);

// Exchanges the live and the previous generation of `dir` in one step, when the previous one
// is complete (see incomplete_generation). False with `error` set, nothing changed, when
// there is no previous generation, it is not complete, or the exchange fails.
bool switch_to_previous(const std::string& dir, GenerationFiles files, std::string& error);

// True when a file can be created in the directory of `path` and then written at `path`
// (an existing regular file there, or none): a check made before anything is changed, so
// that an output that cannot be written stops a command before it alters the directory.
bool can_write_file(const std::string& path, std::string& error);

}  // namespace keldrun::platform
