// SPDX-License-Identifier: MIT
// The tools' directories: made with their missing parents, an existing one accepted, and each
// failure reported with the path it concerns and the system's words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/directories.h"

namespace keldrun::platform {
namespace {

namespace fs = std::filesystem;

// Makes and inspects directories in a scratch tree of its own for each test, which holds one plain
// file to run into. The fixture creates that tree under /tmp before a test and removes it with its
// contents afterwards. Paths in the tables are relative to its root, and each failure text is
// compared in full.
class DirectoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/kd-dirs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::ofstream(root_ + "/plain") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(DirectoriesTest, MakesTheMissingParents) {
  // The order of the rows matters: the last two ask for directories that "/b/c/d" has already
  // made, and must succeed all the same.
  const struct {
    const char* path;  // under the scratch directory
    const char* made;  // the directory that must then exist
  } cases[] = {
      {"/a", "/a"},      {"/b/c/d", "/b/c/d"}, {"/e/f/", "/e/f"},
      {"/g//h", "/g/h"}, {"/b/c", "/b/c"},     {"/b/c/d", "/b/c/d"},  // already there
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(make_directories(root_ + c.path, error)) << c.path << ": " << error;
    EXPECT_TRUE(fs::is_directory(root_ + c.made)) << c.path;
  }
}

TEST_F(DirectoriesTest, ReportsThePathAndTheReason) {
  // Parents are made from the top down and the first failure is reported, so "/plain/x/y" names
  // "/plain/x", the part that could not be made.
  const struct {
    const char* path;
    std::string expected_error;
  } cases[] = {
      {"/plain", root_ + "/plain: not a directory"},
      {"/plain/x", root_ + "/plain/x: cannot create: Not a directory"},
      {"/plain/x/y", root_ + "/plain/x: cannot create: Not a directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(make_directories(root_ + c.path, error)) << c.path;
    EXPECT_EQ(error, c.expected_error) << c.path;
  }
}

TEST_F(DirectoriesTest, TellsDirectoriesFromFiles) {
  bool is_directory = false;
  std::string error;
  ASSERT_TRUE(directory_or_file(root_, is_directory, error));
  EXPECT_TRUE(is_directory);
  ASSERT_TRUE(directory_or_file(root_ + "/plain", is_directory, error));
  EXPECT_FALSE(is_directory);
  // The link is followed: what counts is the directory it leads to.
  fs::create_directory_symlink(root_, root_ + "/link");
  ASSERT_TRUE(directory_or_file(root_ + "/link", is_directory, error));
  EXPECT_TRUE(is_directory);
  EXPECT_FALSE(directory_or_file(root_ + "/none", is_directory, error));
  // Unlike make_directories, this function gives the system's words without the path, so a caller
  // has to add it.
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace keldrun::platform
