// SPDX-License-Identifier: MIT
// One run of the door: from the command line to the hand-over to the menu.
#pragma once

#include "platform/process.h"

namespace keldrun {

// Runs the door for one typed line; never returns. `on_end` is handed to the run's end
// (DoorRun::end): the fuzz target's throws to get control back, the door has none.
[[noreturn]] void run_door(int argc, char** argv, platform::EndProcessHandler on_end = nullptr);

}  // namespace keldrun
