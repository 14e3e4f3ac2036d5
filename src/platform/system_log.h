// SPDX-License-Identifier: MIT
// The system log: where the door and the host tool leave a line for the sysop when a run
// fails, under the ident "keldrun" (journalctl -t keldrun, or /var/log/syslog).
#pragma once

namespace keldrun::platform {

// Writes `text` as one error line of the user facility with the ident "keldrun" and the
// process id. Never prints anything, whether or not a log daemon is listening.
void write_system_log(const char* text);

}  // namespace keldrun::platform
