// SPDX-License-Identifier: MIT
// The end handler the tests hand the DoorRun they run door code in: an unexpected end of the
// run fails the test binary instead of ending it with a passing status.
#pragma once

namespace keldrun::testing {

// Door code ends its run with DoorRun::end (status 0 on its fatal paths), which would
// otherwise end a test binary with that status and no report. Inside a death test the real
// end is kept.
[[noreturn]] void fail_unexpected_end(int status);

}  // namespace keldrun::testing
