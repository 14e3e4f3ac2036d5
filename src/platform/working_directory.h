// SPDX-License-Identifier: MIT
// The working directory of the process, against which the tools make relative paths absolute.
#pragma once

#include <string>

namespace keldrun::platform {

// The absolute path of the working directory, or "" when it cannot be had.
std::string working_directory();

}  // namespace keldrun::platform
