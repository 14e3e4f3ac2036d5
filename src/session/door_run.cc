// SPDX-License-Identifier: MIT
// How the files of a door run are opened (see door_run.h).
#include "session/door_run.h"

namespace keldrun {

bool DoorRun::open_file(platform::File& file, const char* path, platform::FileMode mode,
                        platform::FileReads reads) {
  return file.open_read(path, mode, reads, held_directory, buffers);
}

}  // namespace keldrun
