// SPDX-License-Identifier: MIT
// keldrun-admin's own command line: help, version, subcommand help and bad usage.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Runs keldrun-admin through a door fixture and checks its exit status and what it prints on each
// stream. Help and version requests succeed on standard output, a missing or unknown subcommand
// gives status 2 with the reason on standard error, and output that cannot be written gives status
// 1.
TEST(AdminCli, HelpVersionAndUsageErrors) {
  DoorFixture door;
  auto help = door.admin({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"host", "build", "check", "whitepages", "sample", "import-uls",
                           "import-ised", "doctor", "update", "rollback", "status"}) {
    // The blanks on both sides match the name as an entry of the list, not as part of a longer
    // word.
    EXPECT_NE(help.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    auto sub = door.admin({name, "--help"});
    EXPECT_EQ(sub.status, 0) << name;
    EXPECT_NE(sub.out.find(std::string("usage: keldrun-admin ") + name), std::string::npos)
        << name << ": " << sub.out;
  }
  auto version = door.admin({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so 0 means the output begins
  // with this text.
  EXPECT_EQ(version.out.rfind("keldrun-admin ", 0), 0u);
  auto none = door.admin({});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("usage: keldrun-admin"), std::string::npos);
  auto unknown = door.admin({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown subcommand 'frobnicate'"), std::string::npos);
}

// The version is the project's, as CMakeLists.txt declares it.
TEST(AdminCli, VersionIsTheProjectsVersion) {
  std::ifstream lists(std::string(KELDRUN_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << lists.rdbuf();
  std::smatch match;
  const std::string body = text.str();
  // An assertion, because the comparison below needs the captured digits and dots.
  ASSERT_TRUE(std::regex_search(body, match, std::regex(R"(project\(keldrun VERSION ([0-9.]+))")));
  DoorFixture door;
  EXPECT_EQ(door.admin({"--version"}).out, "keldrun-admin " + match[1].str() + "\n");
}

// Output that cannot be written is a failure, whatever printed it.
TEST(AdminCli, UnwritableOutputFails) {
  DoorFixture door;
  const std::vector<std::vector<std::string>> commands = {
      {"--help"}, {"--version"}, {"check", "--help"}, {"sample", "--help"}};
  for (const auto& args : commands) {
    std::vector<std::string> argv = {"keldrun-admin"};
    argv.insert(argv.end(), args.begin(), args.end());
    // On Linux /dev/full opens normally and fails every write for lack of space, so the error
    // appears only once output is written out.
    int pid = testing::spawn_to_files(KELDRUN_ADMIN_PATH, argv, "/dev/full", door.path("err"));
    // Without a child process there is no status to wait for.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(testing::wait_status(pid), 1) << args[0];
    EXPECT_EQ(door.read_file("err"),
              "keldrun-admin: cannot write standard output: No space left on device\n")
        << args[0];
  }
}

}  // namespace
}  // namespace keldrun
