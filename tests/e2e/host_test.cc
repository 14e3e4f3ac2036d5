// SPDX-License-Identifier: MIT
// keldrun-admin host: one session run the way the bulletin board runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// The host starts the door under the path that holds its configuration.
void install_door(const DoorFixture& door) {
  std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.door_argv0());
}

std::string msg(int n) {
  return std::string("<").append(std::to_string(n)) + ">\n";
}
const std::string kWelcome = "KELDRUN.EXE Version 0.01\n\n" + msg(2) + msg(3);

TEST(Host, ScriptedSessionRunsUntilTheDoorEnds) {
  DoorFixture door;
  install_door(door);
  door.write_file("script.txt", "c\r\nf\nzip code\nM\nnever read\n");
  auto result = door.admin({"host", "--door", door.door_argv0(), "--session", "QX1ZZ-2", "--record",
                            "1", "--script", "script.txt"});
  // The door's output is relayed unchanged; each typed line is echoed after the prompt.
  EXPECT_EQ(result.out,
            kWelcome + "c\n" + msg(5) + "f\n" + msg(3) + "zip code\n" + msg(17) + "M\n" + msg(16));
  EXPECT_EQ(result.err, "keldrun-admin host: session ended with status 0\n");
  EXPECT_EQ(result.status, 0);
  // The session's state file carries the last state entered (MENU_ZIP).
  std::string state = door.state_bytes("QX1ZZ.2");
  ASSERT_EQ(state.size(), 98u);
  EXPECT_EQ(state[0], 10);
}

TEST(Host, EndOfInputAndCounterLimit) {
  DoorFixture door;
  install_door(door);
  auto open = door.admin(
      {"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--terminal", "line"}, "?\n");
  EXPECT_EQ(open.out, kWelcome + "KELDRUN.EXE Version 0.01 (c) 2026 the KELDRUN authors \n" +
                          msg(4) + msg(3));
  EXPECT_EQ(open.err, "keldrun-admin host: end of input, session left open\n");
  EXPECT_EQ(open.status, 0);
  // After fifty lines the door ends the conversation with status 2.
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "x\n";
  auto limit = door.admin(
      {"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--terminal", "line"}, lines);
  EXPECT_EQ(limit.err, "keldrun-admin host: session ended with status 2\n");
  size_t prompts = 0;
  for (size_t at = limit.out.find(msg(28)); at != std::string::npos;
       at = limit.out.find(msg(28), at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 50u);
}

TEST(Host, BadUsage) {
  DoorFixture door;
  EXPECT_EQ(door.admin({"host", "--bogus"}).status, 2);
  EXPECT_EQ(door.admin({"host", "--script"}).status, 2);
  EXPECT_EQ(door.admin({"host", "--script", "missing.txt"}).status, 2);
  auto help = door.admin({"host", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: keldrun-admin host"), std::string::npos);
}

}  // namespace
}  // namespace keldrun
