// SPDX-License-Identifier: MIT
// Reports that quote what a file held show its control bytes escaped: an ESC, a NUL or a CR
// from a drop file, a records file, a database or a white-pages list reaches the sysop's
// terminal as "\x1B", "\x00", "\x0D", never as the byte itself.
#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

const std::string kHostile = std::string("1\x1B[2J\x07") + '\0' + "9";
const std::string kShown = "1\\x1B[2J\\x07\\x009";

bool has_control_byte(const std::string& text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) return true;
  }
  return false;
}

TEST(ReportControlBytes, QuotedInputIsShownEscaped) {
  DoorFixture door;
  door.write_file(
      "door32.sys",
      "0\r\n0\r\n0\r\nBoard\r\n2\r\nReal Name\r\nSparky\r\n100\r\n60\r\n1\r\n" + kHostile + "\r\n");
  RunResult host =
      door.admin({"host", "--door", door.door_argv0(), "--dropfile", door.path("door32.sys")});
  EXPECT_EQ(host.status, 1);
  EXPECT_EQ(host.err, "keldrun-admin host: " + door.path("door32.sys") +
                          ":11: the node number must be a number from 0 to 65535, not '" + kShown +
                          "'\n");

  const std::string good = "W1AW|A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||60032|33150|23150||\n";
  RunResult build = door.build_directory(good + "W2AW|A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|" +
                                         kHostile + "||60032|33150|23150||\n");
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find(door.path("records.txt") + ":2: control byte 0x1B at column 40"),
            std::string::npos)
      << build.err;
  EXPECT_FALSE(has_control_byte(build.err)) << build.err;

  ASSERT_EQ(door.build_directory(good).status, 0);
  door.write_file("db/tarvo1.dat", door.read_file("db/tarvo1.dat") +
                                       "W 2AW |A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|" + kHostile +
                                       "||60032|33150|23150||\r\n");
  RunResult check = door.admin({"check", "--no-progress", door.path("db")});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("field 8 \"" + kShown + "\""), std::string::npos) << check.out;
  EXPECT_FALSE(has_control_byte(check.out)) << check.out;

  door.write_file("wp.txt", "W1AW|FINE\n" + kHostile.substr(0, 2) + "AW|TEXT\n");
  RunResult whitepages = door.admin({"whitepages", door.path("wp.txt"), door.path("host")});
  EXPECT_EQ(whitepages.status, 1);
  EXPECT_NE(whitepages.err.find(door.path("wp.txt") + ":2: control byte at column 2"),
            std::string::npos)
      << whitepages.err;
  EXPECT_FALSE(has_control_byte(whitepages.err)) << whitepages.err;
}

}  // namespace
}  // namespace keldrun
