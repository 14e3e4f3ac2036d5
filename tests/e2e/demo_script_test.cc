// SPDX-License-Identifier: MIT
// scripts/demo.sh run non-interactively on the programs of this build: it invents a small
// sample, builds its databases and white pages, sets up the door installation and runs a
// scripted session that reaches the main menu and finds records by call sign and by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "split_text.h"

namespace keldrun::testing {
namespace {

std::string build_dir() {
  std::string door = KELDRUN_DOOR_PATH;
  return door.substr(0, door.rfind('/'));
}

RunResult run_demo(const DoorFixture& place, const std::string& script_file) {
  setenv("KELDRUN_BUILD_DIR", build_dir().c_str(), 1);
  setenv("KELDRUN_DEMO_DIR", place.path("demo").c_str(), 1);
  setenv("KELDRUN_DEMO_RECORDS", "5000", 1);
  setenv("KELDRUN_DEMO_SKIP_BUILD", "1", 1);
  return run_program(
      "/bin/bash",
      {"bash", std::string(KELDRUN_SOURCE_DIR) + "/scripts/demo.sh", "--script", script_file},
      place.root());
}

TEST(DemoScript, ScriptedSessionFindsRecordsByCallSignAndName) {
  DoorFixture place;
  // A first session that only leaves: it sets the sample up, from which the second
  // session takes a call sign and a name to look for.
  place.write_file("leave.txt", "M\n");
  RunResult first = run_demo(place, place.path("leave.txt"));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Command: "), std::string::npos) << first.out;
  EXPECT_NE(first.err.find("Things to try"), std::string::npos) << first.err;
  ASSERT_TRUE(place.exists("demo/db/tarvo1.dat"));
  ASSERT_TRUE(place.exists("demo/host/wp/VOXA_WP.NDX"));

  // The first station that is a person (a club has no first name).
  std::vector<std::string> f;
  for (const std::string& line : split_text(place.read_file("demo/records.txt"), '\n')) {
    f = split_text(line, '|');
    if (f.size() == 15 && !f[3].empty()) break;
  }
  ASSERT_EQ(f.size(), 15u);
  std::string call = f[0], last = f[2], first_name = f[3], initial = f[4];
  ASSERT_GE(call.size(), 4u);
  place.write_file("look.txt",
                   "C\n" + call + "\nF\nN\n" + last + "\n" + first_name + "\n" + initial + "\nM\n");
  RunResult look = run_demo(place, place.path("look.txt"));
  ASSERT_EQ(look.status, 0) << look.err;
  // The welcome, the main-menu prompt, the call sign's full display, and the same record
  // again from the name search.
  EXPECT_NE(look.out.find("Welcome to the call-sign directory"), std::string::npos) << look.out;
  EXPECT_NE(look.out.find("Command: "), std::string::npos);
  std::string display = "\n" + call + " ";
  size_t shown = look.out.find(display);
  ASSERT_NE(shown, std::string::npos) << look.out;
  EXPECT_NE(look.out.find(display, shown + 1), std::string::npos) << look.out;
  EXPECT_NE(look.out.find(first_name + " " + initial + " " + last + "\n"), std::string::npos)
      << look.out;
  EXPECT_NE(look.out.find("Licensed: "), std::string::npos);
  EXPECT_NE(look.out.find("Thank you for using"), std::string::npos);

  // The demo's installation passes the doctor, run from the directory the demo's host
  // starts the door in.
  RunResult doctor = run_program(KELDRUN_ADMIN_PATH,
                                 {"keldrun-admin", "doctor", place.path("demo/door/KELDRUN.EXE")},
                                 place.path("demo"));
  EXPECT_EQ(doctor.status, 0) << doctor.out << doctor.err;
  EXPECT_EQ(doctor.out.find("problem: "), std::string::npos) << doctor.out;
  EXPECT_NE(doctor.out.find("\ndoctor: no problems\n"), std::string::npos) << doctor.out;
}

}  // namespace
}  // namespace keldrun::testing
