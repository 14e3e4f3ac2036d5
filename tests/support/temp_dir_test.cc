// SPDX-License-Identifier: MIT
// The temporary directory fixture (see temp_dir_test.h).
#include "temp_dir_test.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace keldrun::testing {

// Makes a fresh directory that the helpers work in by plain name, and deletes it in TearDown.
// SetUp must succeed before they are used.
void TempDirTest::SetUp() {
  char pattern[] = "/tmp/kd-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void TempDirTest::TearDown() {
  // dir_ stays empty when mkdtemp fails, because the assertion returns first.
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void TempDirTest::put(const std::string& name, const std::string& bytes) const {
  // The temporary stream closes at the end of the statement, so the bytes can be read back at
  // once.
  std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string TempDirTest::contents(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> TempDirTest::names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    found.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace keldrun::testing
