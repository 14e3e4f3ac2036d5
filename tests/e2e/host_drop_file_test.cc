// SPDX-License-Identifier: MIT
// keldrun-admin host as a modern board's door: the caller comes from a drop file made here,
// the session runs over standard input and output, and a call sign is found end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

std::string door32_sys(const std::string& record, const std::string& handle,
                       const std::string& node) {
  return "0\r\n0\r\n0\r\nTest Board 1.0\r\n" + record + "\r\nReal Name\r\n" + handle +
         "\r\n100\r\n60\r\n1\r\n" + node + "\r\n";
}

class HostDropFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.door_argv0());
    // Message 2, the welcome, shows the user's call sign from INF.SYS.
    std::string catalogue = testing::numbered_catalogue();
    size_t welcome = catalogue.find("<2>");
    ASSERT_NE(welcome, std::string::npos);
    catalogue.replace(welcome, 3, "<2 $U>");
    door.write_file("cat/test.cat", catalogue);
    ASSERT_EQ(door.build_directory("W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111||||||\n"
                                   "K2XYZ|E|DOE|JOHN|Q|9 ELM ST|ALBANY|NY|12201||||||\n")
                  .status,
              0);
    door.write_file("lines.txt", "C\nW1AW\n");
  }
  DoorFixture door;
};

TEST_F(HostDropFile, Door32SysSessionFindsACallSign) {
  door.write_file("node3/door32.sys", door32_sys("2", "Sparky", "3"));
  auto run = door.admin({"host", "--door", door.door_argv0(), "--dropfile",
                         door.path("node3/door32.sys"), "--script", door.path("lines.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  // Record 2 of the drop file is the door's record 1 of INF.SYS (QX2AB).
  EXPECT_EQ(run.out.rfind("KELDRUN.EXE Version 0.01\n\n<2 QX2AB>\n<3>\nC\n<5>\nW1AW\n", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("\nW1AW     E\nPERCY M HIRAM\n225 MAIN ST\nNEWINGTON, CT    06111\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "keldrun-admin host: end of input, session left open\n");
  // The state file is named after the caller: handle, record, node.
  EXPECT_EQ(door.state_bytes("SPARKY_2.3").size(), 98u);
}

TEST_F(HostDropFile, DoorSysFromStandardInputAndUsage) {
  std::string door_sys;
  for (int n = 1; n <= 52; ++n) {
    std::string value = "0";
    if (n == 1) value = "COM0:";
    if (n == 4) value = "1";
    if (n == 10) value = "Full Name";
    if (n == 26) value = "1";
    if (n == 36) value = "Quill";
    door_sys += value + "\r\n";
  }
  door.write_file("DOOR.SYS", door_sys);
  // Standard input from a pipe as a terminal's line discipline would deliver it.
  auto run = door.admin({"host", "--door", door.door_argv0(), "--dropfile", door.path("DOOR.SYS"),
                         "--terminal", "line"},
                        "C\nK2XYZ\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("<2 QX1ZZ>"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nK2XYZ    E\nJOHN Q DOE\n"), std::string::npos) << run.out;
  EXPECT_EQ(door.state_bytes("QUILL_1.1").size(), 98u);

  auto both = door.admin({"host", "--dropfile", door.path("DOOR.SYS"), "--session", "X"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err.rfind("keldrun-admin host: --session cannot be given with --dropfile\n", 0),
            0u)
      << both.err;
  auto bad = door.admin({"host", "--door", door.door_argv0(), "--dropfile", door.path("none")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "keldrun-admin host: " + door.path("none") +
                         ": cannot be opened: No such file or directory\n");
  EXPECT_EQ(bad.out, "");
}

TEST(HostLineEnds, TheHostsMessageStartsOnItsOwnLine) {
  DoorFixture door;
  std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.door_argv0());
  // The main-menu prompt ends without a line end, as the shipped catalogues' prompts do.
  std::string catalogue = testing::numbered_catalogue();
  size_t prompt = catalogue.find("<3>\r\n");
  ASSERT_NE(prompt, std::string::npos);
  catalogue.replace(prompt, 5, "<3>: $\r\n");
  door.write_file("cat/test.cat", catalogue);
  auto run = door.admin({"host", "--door", door.door_argv0(), "--terminal", "line"}, "");
  EXPECT_EQ(run.out, "KELDRUN.EXE Version 0.01\n\n<2>\n<3>: ");
  EXPECT_EQ(run.err, "\nkeldrun-admin host: end of input, session left open\n");
}

}  // namespace
}  // namespace keldrun
