// keldrun-admin's own command line: help, version, subcommand help and bad usage.
#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Runs keldrun-admin through the fixture and checks that requested help goes to standard output
// with status 0, while a missing or unknown subcommand gives status 2 and text on standard error.
TEST(AdminCli, HelpVersionAndUsageErrors) {
  DoorFixture door;
  auto help = door.admin({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"host", "build", "check", "whitepages", "sample", "import-uls",
                           "import-ised", "doctor", "update", "rollback"}) {
    // The blanks on both sides match the whole indented name, so a longer name that merely begins
    // the same way does not count.
    EXPECT_NE(help.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    auto sub = door.admin({name, "--help"});
    EXPECT_EQ(sub.status, 0) << name;
    EXPECT_NE(sub.out.find(std::string("usage: keldrun-admin ") + name), std::string::npos)
        << name << ": " << sub.out;
  }
  auto version = door.admin({"--version"});
  EXPECT_EQ(version.status, 0);
  // A result of 0 means the output starts with the program name; the version after it is left
  // open.
  EXPECT_EQ(version.out.rfind("keldrun-admin ", 0), 0u);
  auto none = door.admin({});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("usage: keldrun-admin"), std::string::npos);
  auto unknown = door.admin({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown subcommand 'frobnicate'"), std::string::npos);
}

}  // namespace
}  // namespace keldrun
