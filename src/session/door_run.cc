// SPDX-License-Identifier: MIT
// The end of a door run (see door_run.h).
#include "session/door_run.h"

namespace keldrun {

DoorRun::~DoorRun() {
  platform::release_held_directory();
}

}  // namespace keldrun
