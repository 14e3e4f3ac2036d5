// SPDX-License-Identifier: MIT
// The one way keldrun-admin changes which generation of a database directory is live, shared
// by build, update and rollback: take DIR's build lock, clear what a killed build, update or
// switch left beside DIR, let the command stage the new generation in DIR.keldrun-staging,
// and switch it in (or, for rollback, switch back to DIR.keldrun-previous). Each step prints
// its own failure as "LABEL: reason" on standard error and says what the command's exit
// status is, so that every command reports a step the same way.
#pragma once

#include <string>

#include "platform/directory_generation.h"

namespace keldrun::tools {

// Exit status of a build, update or rollback that found another build of its directory
// running.
constexpr int kDirectoryBusyStatus = 75;

class GenerationSwitch {
 public:
  // `dir` is the live directory (without a trailing "/"), `label` starts every message
  // ("keldrun-admin build").
  GenerationSwitch(std::string dir, std::string label);
  GenerationSwitch(const GenerationSwitch&) = delete;
  GenerationSwitch& operator=(const GenerationSwitch&) = delete;

  const std::string& dir() const { return dir_; }
  // Where the command writes the new generation: DIR.keldrun-staging.
  const std::string& staging() const { return staging_; }
  // Where update keeps its imports and joined records while it runs: DIR.keldrun-update.
  const std::string& work() const { return work_; }

  // False, with "LABEL: DIR: not a directory" printed, when something other than a directory
  // is at DIR (nothing there is fine: the first generation makes it).
  bool directory_or_missing() const;

  // Takes DIR's lock (with `wait`, waits for another build to end) and, under it, clears the
  // leftovers of killed runs (platform::clear_leftovers). 0 when both are done; otherwise the
  // reason printed and the exit status returned: kDirectoryBusyStatus when another build holds
  // the lock, 1 when it cannot be taken or the leftovers cannot be cleared (then locked()
  // is true). With `say_unchanged` a failure to clear ends with "; DIR is unchanged".
  enum class Unchanged { kUnsaid, kSaid };
  int begin(bool wait, Unchanged say_unchanged = Unchanged::kUnsaid);
  bool locked() const { return lock_taken_; }

  // Creates the work directory, after begin. False with the reason printed.
  bool make_work_directory();

  // Removes the staging and the work directory, whatever they hold. After begin only: the
  // lock keeps any other build from writing them meanwhile.
  void discard();

  // Makes the complete staging directory live (platform::switch_to_staging), then removes
  // the work directory. False with the reason printed and staging and work removed, DIR as it
  // was. A replaced generation that could not be removed is printed as
  // "LABEL: warning: reason", and the switch is still a success.
  bool switch_to_staging();

  // Exchanges DIR with its complete previous generation (platform::switch_to_previous).
  // False with the reason printed, nothing changed.
  bool switch_to_previous();

 private:
  void print_failure(const std::string& reason) const;

  std::string dir_;
  std::string label_;
  std::string staging_;
  std::string work_;
  platform::DirectoryLock lock_;
  bool lock_taken_ = false;
};

}  // namespace keldrun::tools
