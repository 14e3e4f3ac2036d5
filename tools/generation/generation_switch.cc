// SPDX-License-Identifier: MIT
// The generation switch's steps as keldrun-admin runs them, each with its message.
#include "generation/generation_switch.h"

#include <cstdio>
#include <utility>

#include "format/database_table.h"

namespace keldrun::tools {

GenerationSwitch::GenerationSwitch(std::string dir, std::string label)
    : dir_(std::move(dir)),
      label_(std::move(label)),
      staging_(dir_ + platform::kStagingSuffix),
      work_(dir_ + platform::kUpdateWorkSuffix) {}

void GenerationSwitch::print_failure(const std::string& reason) const {
  std::fprintf(stderr, "%s: %s\n", label_.c_str(), reason.c_str());
}

bool GenerationSwitch::directory_or_missing() const {
  if (platform::path_kind(dir_) != platform::PathKind::kOther) return true;
  print_failure(dir_ + ": not a directory");
  return false;
}

int GenerationSwitch::begin(bool wait, Unchanged say_unchanged) {
  std::string error;
  platform::DirectoryLock::Result locked = lock_.lock(dir_, wait, error);
  if (locked != platform::DirectoryLock::Result::kLocked) {
    print_failure(error);
    return locked == platform::DirectoryLock::Result::kBusy ? kDirectoryBusyStatus : 1;
  }
  lock_taken_ = true;
  // A build or update killed before it switched leaves its staging (and an update its work)
  // directory, and one killed in its switch the switch's unfinished renames: cleared here,
  // under the lock, so that no build still writing them can lose them. A rollback ends a
  // cut-off switch first too, so that the previous generation is the one that switch replaced.
  if (!platform::clear_leftovers(dir_, error)) {
    if (say_unchanged == Unchanged::kSaid) error += "; " + dir_ + " is unchanged";
    print_failure(error);
    return 1;
  }
  return 0;
}

bool GenerationSwitch::make_work_directory() {
  std::string error;
  if (platform::make_directory(work_, error)) return true;
  print_failure(error);
  return false;
}

void GenerationSwitch::discard() {
  std::string ignored;
  platform::remove_generation(staging_, ignored);
  platform::remove_generation(work_, ignored);
}

bool GenerationSwitch::switch_to_staging() {
  std::string error, warning;
  if (!platform::switch_to_staging(dir_, error, warning)) {
    print_failure(error);
    discard();
    return false;
  }
  discard();
  if (!warning.empty()) print_failure("warning: " + warning);
  return true;
}

bool GenerationSwitch::switch_to_previous() {
  const platform::GenerationFiles files{format::kGenerationFiles, format::kGenerationFileCount};
  std::string error;
  if (platform::switch_to_previous(dir_, files, error)) return true;
  print_failure(error);
  return false;
}

}  // namespace keldrun::tools
