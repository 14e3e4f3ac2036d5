// SPDX-License-Identifier: MIT
// POSIX side of the hang-up signal (see hang_up.h).
#include "platform/hang_up.h"

#include <signal.h>

namespace keldrun::platform {
namespace {

volatile sig_atomic_t hang_up_seen = 0;

void note_hang_up(int) {
  hang_up_seen = 1;
}

}  // namespace

void watch_for_hang_up() {
  struct sigaction action {};
  action.sa_handler = note_hang_up;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for the caller's keys ends at once
  sigaction(SIGHUP, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

bool hang_up_signalled() {
  if (hang_up_seen != 0) return true;
  // Blocked outside the waits, a hang-up that came meanwhile is still pending.
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
}

}  // namespace keldrun::platform
