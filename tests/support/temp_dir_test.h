// SPDX-License-Identifier: MIT
// A GoogleTest fixture for tests of the file code: an empty directory of its own under /tmp,
// removed with all it holds after the test, and the few reads and writes the tests make in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldrun::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes `bytes` to `name` in the directory.
  void put(const std::string& name, const std::string& bytes) const;
  // The bytes of `name` in the directory (empty when it cannot be read).
  std::string contents(const std::string& name) const;
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

  std::string dir_;
};

}  // namespace keldrun::testing
