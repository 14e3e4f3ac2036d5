// SPDX-License-Identifier: MIT
// The scratch-directory fixture of the unit tests.
#include "scratch_dir_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door_fixture.h"
#include "platform/file.h"
#include "session/catalogue.h"
#include "session/session_context.h"

namespace keldrun::testing {

// Gives each test a fresh directory and points the run's database path and catalogue at it before
// the test body starts; TearDown deletes it. The trailing slash lets file names be appended
// directly to the database path. Fatal paths run in a death-test child, whose standard output goes
// to a file that the parent reads afterwards.
void ScratchDirTest::SetUp() {
  char tmpl[] = "/tmp/kd-XXXXXX";
  dir_ = mkdtemp(tmpl);
  std::snprintf(run_.context.database_dir, kPathRoom, "%s/", dir_.c_str());
  std::string catalogue = write("cat.txt", numbered_catalogue());
  ASSERT_TRUE(run_.catalogue.open_file(catalogue.c_str()));
}

void ScratchDirTest::TearDown() {
  std::filesystem::remove_all(dir_);
}

std::string ScratchDirTest::write(const std::string& name, const std::string& content) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  return dir_ + "/" + name;
}

std::string ScratchDirTest::fatal_output(const std::function<void()>& body) const {
  std::string out = dir_ + "/fatal.out";
  // Text still buffered here could be copied into the child and turn up in fatal.out.
  std::fflush(stdout);
  EXPECT_EXIT(
      {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        body();
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace keldrun::testing
