// SPDX-License-Identifier: MIT
// The sysop's guide: the command blocks it marks as runnable ("```sh") are run in order in
// an empty directory beside this build, and do what the guide says they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door_fixture.h"

namespace keldrun::testing {
namespace {

// The text of every block that opens with "```sh", in order.
std::string runnable_blocks(const std::string& markdown) {
  std::istringstream in(markdown);
  std::string line, script;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```sh") {
      inside = true;
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      script += line + "\n";
    }
  }
  return script;
}

TEST(SysopGuide, RunnableBlocksInstallBuildAndRunTheDoor) {
  std::ifstream in(std::string(KELDRUN_SOURCE_DIR) + "/docs/sysop-guide.md");
  std::stringstream guide;
  guide << in.rdbuf();
  std::string script = runnable_blocks(guide.str());
  ASSERT_NE(script.find("cmake --install build"), std::string::npos);

  DoorFixture place;
  std::string door = KELDRUN_DOOR_PATH;
  std::filesystem::create_directory_symlink(door.substr(0, door.rfind('/')), place.path("build"));
  place.write_file("guide.sh", "set -euo pipefail\n" + script);
  RunResult run = run_program("/bin/bash", {"bash", "guide.sh"}, place.root());
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  EXPECT_TRUE(place.exists("kd/bin/keldrun"));
  EXPECT_TRUE(place.exists("kd/share/keldrun/catalogues/english.cat"));
  EXPECT_TRUE(place.exists("kd/db/tarvo4x.dat"));
  EXPECT_TRUE(place.exists("kd/host/wp/VOXA_WP.DAT"));
  EXPECT_EQ(place.state_bytes("../kd/state/Q1DEM").size(), 98u);
  // The first run: version line, welcome with the board and user values, prompt, status 1.
  EXPECT_NE(run.out.find("KELDRUN.EXE Version 0.01\n\nWelcome to the call-sign directory of "
                         "Walk-through BBS, Demo User (Q1DEM)."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Command: status 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("B goodbye: status 1\n"), std::string::npos) << run.out;
  // The host tool's session and the look-up of a sample call sign.
  EXPECT_NE(run.out.find("Thank you for using the call-sign directory of Walk-through BBS."),
            std::string::npos);
  EXPECT_NE(run.out.find("Licensed: "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace keldrun::testing
