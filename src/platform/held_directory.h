// SPDX-License-Identifier: MIT
// The database directory held for one run: opened once, so that every file the run opens in
// it comes from that one directory (one generation) whatever a build renames meanwhile. The
// door's run holds its one HeldDirectory (session/door_run.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/path_map.h"
#include "platform/system_calls.h"

namespace keldrun::platform {

// The names a generation of the database directory goes by (directory_generation.h): the
// live one, the previous one kept after a switch, and the new one for the instant of a switch.
enum class Generation { kLive, kPrevious, kNext };

class HeldDirectory {
 public:
  // What open_file answers for a path that does not lie directly in the held directory.
  static constexpr int kNotInHeldDirectory = -2;

  // The directory is opened and read with the system calls of `calls`.
  constexpr explicit HeldDirectory(const SystemCalls& calls = kPosixSystemCalls) : calls_(&calls) {}
  ~HeldDirectory() { release(); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // Opens the directory `door_dir` (a door path ending with its separator), or the generation
  // `which` of it, for the rest of the run in place of any held before. False when it cannot
  // be opened; files then open by their paths.
  bool hold(const char* door_dir, Generation which);
  // Holds the generation `which` of `door_dir` in place of the held directory, only when its
  // tag is `tag` and it is complete: a directory of its own (never a symbolic link to one)
  // with each of the `count` names of `files` in it as a regular file. False, the held
  // directory as it was, otherwise.
  bool hold_if(const char* door_dir, Generation which, uint16_t tag, const char* const* files,
               size_t count);
  // The held directory's generation tag (never 0), or 0 when none is held.
  uint16_t tag() const { return fd_ >= 0 ? tag_ : 0; }
  bool is_held() const { return fd_ >= 0; }
  // Lets go of the held directory.
  void release();

  // Opens `mapped` (a mapped path, path_map.h) relative to the held directory when it lies
  // directly in it, matching its name's case there when it is not found as written; -1 (errno
  // set) when it cannot be opened there, kNotInHeldDirectory when it lies elsewhere or no
  // directory is held.
  int open_file(const char* mapped, int flags) const;

 private:
  bool hold_descriptor(const char* door_dir, int fd, uint16_t tag);

  const SystemCalls* calls_;
  int fd_ = -1;
  char prefix_[kMappedPathRoom] = {};  // its path as mapped, ending with "/"
  size_t prefix_len_ = 0;
  uint16_t tag_ = 0;
};

// The tag `door_dir`'s generation `which` has now, without holding it; 0 when it cannot be
// opened.
uint16_t directory_tag(const char* door_dir, Generation which,
                       const SystemCalls& calls = kPosixSystemCalls);

}  // namespace keldrun::platform
