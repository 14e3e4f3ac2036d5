// SPDX-License-Identifier: MIT
// The files the sysop's tools read are taken only when they are regular files: a device, a
// FIFO or a directory given for one is refused at once with the file's open-failure report,
// never read without end or waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::run_program;
using testing::RunResult;

// keldrun-admin under a time limit, so that a tool that waits on its input fails the test
// instead of hanging it.
RunResult admin_within_seconds(const DoorFixture& door, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"timeout", "20", KELDRUN_ADMIN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program("/usr/bin/timeout", argv, door.root());
}

TEST(ToolInputFiles, DevicesFifosAndDirectoriesAreRefusedAtOnce) {
  DoorFixture door;
  ASSERT_EQ(mkfifo(door.path("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(door.path("folder"));
  for (const std::string& input :
       {std::string("/dev/zero"), door.path("fifo"), door.path("folder")}) {
    SCOPED_TRACE(input);
    struct {
      std::vector<std::string> args;
      int status;
      std::string err;
    } cases[] = {
        {{"whitepages", input, door.path("host")},
         1,
         "keldrun-admin whitepages: " + input + ": cannot open: not a regular file\n"},
        {{"host", "--door", door.door_argv0(), "--dropfile", input},
         1,
         "keldrun-admin host: " + input + ": cannot be opened: not a regular file\n"},
        {{"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--script", input},
         2,
         "keldrun-admin host: cannot open script " + input + ": not a regular file\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[0]);
      RunResult run = admin_within_seconds(door, c.args);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
}  // namespace keldrun
