// SPDX-License-Identifier: MIT
// keldrun: the door program. The host starts it once for every line a user types.
#include "door/run.h"

int main(int argc, char** argv) {
  keldrun::run_door(argc, argv);
}
