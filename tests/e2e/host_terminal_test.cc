// SPDX-License-Identifier: MIT
// keldrun-admin host with a caller whose keys arrive one by one (no terminal between):
// echo, line editing, CR LF output, the line kept to the door's room; door failures told
// apart from a user who left; the caller's name for a user INF.SYS does not hold; a socket
// handle in DOOR32.SYS that is not a socket.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Message n of the test catalogue as the caller's screen gets it.
std::string screen_msg(int n) {
  std::string text = "<";
  text.append(std::to_string(n)).append(">\r\n");
  return text;
}
const std::string kScreenWelcome =
    "KELDRUN.EXE Version 0.01\r\n\r\n" + screen_msg(2) + screen_msg(3);

std::string door32_sys(const std::string& type, const std::string& handle,
                       const std::string& record, const std::string& real_name) {
  return type + "\r\n" + handle + "\r\n0\r\nTest Board\r\n" + record + "\r\n" + real_name +
         "\r\nSparky\r\n100\r\n60\r\n1\r\n1\r\n";
}

class HostTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.door_argv0());
    ASSERT_EQ(
        door.build_directory("W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111||||||\n").status,
        0);
  }
  DoorFixture door;
};

TEST_F(HostTerminal, KeysAreEchoedEditedAndEachLineEndEndsOneLine) {
  // C and CR NUL; a call sign mistyped and mended with DEL, ended by CR LF; one that is
  // absent, ended by LF; F and M ended by CR: the kinds of line end clients send.
  std::string keys = std::string("c\r\0", 3) + "W1AX\x7fW\r\nW9ZZ\nf\rM\r";
  auto run = door.admin(
      {"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--terminal", "raw"}, keys);
  std::string found =
      "W1AX\b \bW\r\n\r\nW1AW     E\r\nPERCY M HIRAM\r\n225 MAIN ST\r\n"
      "NEWINGTON, CT    06111\r\n";
  ASSERT_EQ(run.out.find(kScreenWelcome + "c\r\n" + screen_msg(5) + found), 0u) << run.out;
  EXPECT_NE(run.out.find(screen_msg(5) + "W9ZZ\r\n" + screen_msg(30) + screen_msg(5) + "f\r\n" +
                         screen_msg(3) + "M\r\n" + screen_msg(16)),
            std::string::npos)
      << run.out;
  // No line end reaches the screen as LF alone.
  for (size_t at = run.out.find('\n'); at != std::string::npos; at = run.out.find('\n', at + 1)) {
    ASSERT_EQ(run.out[at - 1], '\r') << at;
  }
  EXPECT_EQ(run.err, "keldrun-admin host: session ended with status 0\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(HostTerminal, AutoModeOnAPipeEchoesAndEndOfInputIsAHangUp) {
  auto run = door.admin({"host", "--door", door.door_argv0(), "--session", "QX1ZZ"}, "c\r");
  EXPECT_EQ(run.out, kScreenWelcome + "c\r\n" + screen_msg(5));
  EXPECT_EQ(run.err, "keldrun-admin host: the caller hung up (end of input), session ended\n");
  EXPECT_EQ(run.status, 0);
  // The state file is the one the last run wrote: the call-sign prompt (state 1).
  EXPECT_EQ(door.state_bytes("QX1ZZ")[0], 1);
}

TEST_F(HostTerminal, ALineIsKeptToTheDoorsInputRoom) {
  // The door holds 81 typed characters; the 82nd and later are refused with a bell.
  std::string typed(81, 'A');
  auto run =
      door.admin({"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--terminal", "raw"},
                 "c\r" + typed + "BBB\r");
  EXPECT_NE(run.out.find("c\r\n" + screen_msg(5) + typed + "\a\a\a\r\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST_F(HostTerminal, ADoorFailureIsToldFromAUserWhoLeft) {
  door.remove("host/HOST.CFG");
  std::string host_config = door.path("host/HOST.CFG");
  auto run = door.admin(
      {"host", "--door", door.door_argv0(), "--session", "QX1ZZ", "--terminal", "line"}, "");
  // The caller sees the door's report as before, and the host ends with status 1.
  EXPECT_EQ(run.out, host_config + " " + "<29>\n<27>\n");
  EXPECT_EQ(run.err, "keldrun-admin host: the door failed: session QX1ZZ: cannot be opened: " +
                         host_config + "\n");
  EXPECT_EQ(run.status, 1);
  // Without the host the door itself still ends with status 0 and prints the same.
  auto alone = door.run("QX1ZZ", "0");
  EXPECT_EQ(alone.out, host_config + " " + "<29>\n<27>\n");
  EXPECT_EQ(alone.status, 0);
}

TEST_F(HostTerminal, TheDropFilesNameServesAUserWithoutARecord) {
  std::string catalogue = testing::numbered_catalogue();
  catalogue.replace(catalogue.find("<2>"), 3, "<2 $I ($U)>");
  door.write_file("cat/test.cat", catalogue);
  // Record 7 of the board is past the end of INF.SYS; a record it holds keeps its own name.
  door.write_file("door32.sys", door32_sys("0", "0", "7", "Jo\x01 Sysop the Second"));
  auto run = door.admin({"host", "--door", door.door_argv0(), "--dropfile", door.path("door32.sys"),
                         "--terminal", "line"},
                        "");
  EXPECT_NE(run.out.find("<2 Jo Sysop the ()>"), std::string::npos) << run.out;
  door.write_file("door32.sys", door32_sys("0", "0", "1", "Jo Sysop"));
  run = door.admin({"host", "--door", door.door_argv0(), "--dropfile", door.path("door32.sys"),
                    "--terminal", "line"},
                   "");
  EXPECT_NE(run.out.find("<2 Tester (QX1ZZ)>"), std::string::npos) << run.out;
}

TEST_F(HostTerminal, ASocketHandleThatIsNoSocketIsRefused) {
  struct Case {
    std::string handle;
    std::string error;  // after the path
  } cases[] = {
      {"97", ":2: the socket handle 97 is not open"},
      {"0", ":2: the socket handle 0 is not a socket"},  // standard input, a pipe here
      {"x", ":2: the socket handle must be a number from 0 to 2147483647, not 'x'"},
  };
  for (const Case& c : cases) {
    door.write_file("door32.sys", door32_sys("2", c.handle, "1", "Jo Sysop"));
    auto run = door.admin(
        {"host", "--door", door.door_argv0(), "--dropfile", door.path("door32.sys")}, "C\r");
    EXPECT_EQ(run.err, "keldrun-admin host: " + door.path("door32.sys") + c.error + "\n")
        << c.handle;
    EXPECT_EQ(run.out, "") << c.handle;
    EXPECT_EQ(run.status, 1) << c.handle;
  }
}

}  // namespace
}  // namespace keldrun
