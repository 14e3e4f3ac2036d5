// SPDX-License-Identifier: MIT
// Whether the tools talk to a person: a progress bar is drawn only on a terminal.
#pragma once

namespace keldrun::platform {

// True when standard error is a terminal.
bool standard_error_is_terminal();

}  // namespace keldrun::platform
