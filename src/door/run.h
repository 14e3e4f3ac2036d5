// One run of the door: from the command line to the hand-over to the menu.
#pragma once

namespace keldrun {

// Runs the door for one typed line; never returns.
[[noreturn]] void run_door(int argc, char** argv);

}  // namespace keldrun
