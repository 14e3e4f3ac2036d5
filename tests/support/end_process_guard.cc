// SPDX-License-Identifier: MIT
// Makes an unexpected end of a run fail the tests (see end_process_guard.h).
#include "end_process_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace keldrun::testing {

void fail_unexpected_end(int status) {
  if (::testing::internal::InDeathTestChild()) _exit(status);
  std::fprintf(stderr, "\nthe code under test ended the process (status %d) outside a death test\n",
               status);
  _exit(125);
}

}  // namespace keldrun::testing
