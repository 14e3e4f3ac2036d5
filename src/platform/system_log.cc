// SPDX-License-Identifier: MIT
// POSIX side of the system log (see system_log.h).
#include "platform/system_log.h"

#include <syslog.h>

namespace keldrun::platform {

void write_system_log(const char* text) {
  // No LOG_CONS and no LOG_PERROR: what the caller sees stays exactly as it was.
  openlog("keldrun", LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", text);
  closelog();
}

}  // namespace keldrun::platform
