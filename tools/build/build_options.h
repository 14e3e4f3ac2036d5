// SPDX-License-Identifier: MIT
// What a build is asked to do, as the command line gives it, apart from the logic that
// does it, so that `update` can run a build with options of its own.
#pragma once

#include <cstdint>
#include <string>

namespace keldrun::tools::build {

struct BuildOptions {
  uint32_t block_size = 0;   // 0: the default for the largest database
  std::string rejects_path;  // empty: any bad line stops the build
  bool wait = false;         // wait for another build of the directory to end
  bool allow_empty = false;  // build even from a records file with no record
  bool progress = false;     // draw the progress bar
  std::string records_path;
  std::string dir;
};

// Builds a new generation of options.dir from options.records_path into the directory's
// staging directory, which the caller holds the lock of. `label` starts every message.
// 0 on success (the staging directory is then complete), 1 on failure (the staging
// directory removed again).
int build_staging(const BuildOptions& options, const char* label);

}  // namespace keldrun::tools::build
