// SPDX-License-Identifier: MIT
// The failure channel between the host tool and the door: the host hands each door run the
// write end of a pipe and names its descriptor in the environment variable
// KELDRUN_REPORT_FD; a door run that ends with a fatal failure report writes one line there,
// so the host can tell a failed run from a user who left although both end with status 0.
#pragma once

namespace keldrun::platform {

// The environment variable that names the descriptor.
constexpr const char* kFailureChannelVariable = "KELDRUN_REPORT_FD";

// Writes `text` and a line end to the descriptor KELDRUN_REPORT_FD names, when it names an
// open pipe; does nothing otherwise (a door started by anything but the host tool).
void tell_host_of_failure(const char* text);

}  // namespace keldrun::platform
