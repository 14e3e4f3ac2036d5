// SPDX-License-Identifier: MIT
// POSIX side of the terminal check (see terminal.h).
#include "platform/terminal.h"

#include <unistd.h>

namespace keldrun::platform {

bool standard_error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace keldrun::platform
