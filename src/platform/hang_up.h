// SPDX-License-Identifier: MIT
// The hang-up signal: a board or terminal that loses the caller sends SIGHUP; the host tool
// notes it and ends the session at once instead of dying mid-way. SIGPIPE is ignored, so a
// write to a connection that has gone fails instead of killing the tool.
#pragma once

namespace keldrun::platform {

// Installs the handlers (SIGHUP noted, SIGPIPE ignored) and blocks SIGHUP except while
// wait_readable (caller_line.h) waits, so that no hang-up falls between a check and a wait.
// Programs started through run_program get the default handling back.
void watch_for_hang_up();

// True once SIGHUP has arrived.
bool hang_up_signalled();

}  // namespace keldrun::platform
