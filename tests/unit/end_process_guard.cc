// Makes an unexpected end of the process fail the unit tests: door code ends the run with
// end_process (status 0 on its fatal paths), which would otherwise end a test binary with a
// passing status and no report. Inside a death test the real end is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process.h"

namespace {

void fail_unexpected_end(int status) {
  if (::testing::internal::InDeathTestChild()) _exit(status);
  std::fprintf(stderr, "\nthe code under test ended the process (status %d) outside a death test\n",
               status);
  _exit(125);
}

const bool installed = [] {
  keldrun::platform::set_end_process_handler(fail_unexpected_end);
  return true;
}();

}  // namespace
