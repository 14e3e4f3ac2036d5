// SPDX-License-Identifier: MIT
// keldrun-admin check as a function, for the commands that check a directory in passing
// (update checks its new generation before the switch, doctor the door's databases).
#pragma once

#include <string>

namespace keldrun::tools::check {

// What check is asked to do, as its command line gives it.
struct CheckOptions {
  bool progress = false;  // draw the progress bar
  std::string dir;        // the database directory (a trailing "/" is allowed)
};

// Checks the databases and indexes in options.dir and prints each problem and the closing
// total on standard output, as `keldrun-admin check DIR` does. The exit status: 0 no
// problems, 1 problems found or DIR is not a directory.
int check_directory(const CheckOptions& options);

}  // namespace keldrun::tools::check
