// SPDX-License-Identifier: MIT
// A GoogleTest fixture for unit tests of door code that reads files: a scratch directory
// that is also the database directory, the numbered test catalogue opened for printing, and
// the output of a statement that must end the run, all in the DoorRun the tests hand on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "end_process_guard.h"
#include "session/door_run.h"

namespace keldrun::testing {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `content` to `name` in the scratch directory; returns its path.
  std::string write(const std::string& name, const std::string& content) const;

  // What `body` prints before it ends the process with status 0 (a death test).
  std::string fatal_output(const std::function<void()>& body) const;

  std::string dir_;
  // The run the code under test is handed: its database directory is the scratch directory,
  // its catalogue the numbered test catalogue.
  DoorRun run_{fail_unexpected_end};
};

}  // namespace keldrun::testing
