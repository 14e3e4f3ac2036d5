// SPDX-License-Identifier: MIT
// update's report where standard output and standard error share one pipe, as in the mail of
// a cron job: the importers' summaries come first and the last line names the failed step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::run_program;
using testing::RunResult;

std::string fixture(const std::string& relative) {
  return std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/" + relative;
}

// keldrun-admin with its standard error sent into its standard output.
RunResult admin_into_one_pipe(const DoorFixture& door, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", KELDRUN_ADMIN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program("/bin/sh", argv, door.root());
}

std::string last_line(const std::string& text) {
  std::string body = text;
  if (!body.empty() && body.back() == '\n') body.pop_back();
  return body.substr(body.rfind('\n') + 1);
}

TEST(UpdateOutput, TheLastLineOfOnePipeNamesTheFailedStep) {
  DoorFixture door;
  door.write_file("bad.txt", "NOT A RECORD\n");
  struct {
    std::vector<std::string> inputs;
    const char* step;
  } cases[] = {
      {{"--uls", fixture("uls"), "--ised", door.path("no-such-list")}, "import-ised"},
      {{"--uls", fixture("uls"), "--ised", fixture("ised/amateur_delim.txt"), "--records",
        door.path("no-such-file")},
       "join"},
      {{"--uls", fixture("uls"), "--records", door.path("bad.txt")}, "build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    std::vector<std::string> args = {"update", "--no-progress",   "--year",
                                     "2026",   "--max-malformed", "100"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    args.push_back(door.path("db"));
    RunResult run = admin_into_one_pipe(door, args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(last_line(run.out), std::string("keldrun-admin update: step \"") + c.step +
                                      "\" failed; " + door.path("db") + " is unchanged")
        << run.out;
    // The ULS summary was written before the failure was.
    std::size_t summary = run.out.find("records written: ");
    std::size_t failure = run.out.find("step \"");
    EXPECT_NE(summary, std::string::npos) << run.out;
    EXPECT_LT(summary, failure) << run.out;
  }
}

}  // namespace
}  // namespace keldrun
