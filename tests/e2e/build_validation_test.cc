// SPDX-License-Identifier: MIT
// The value and cross-reference rules: `build` refuses each broken one with FILE:LINE:reason
// and changes nothing, lists a cross-reference to an absent call sign as a warning and builds;
// `check` reports the same on a directory that holds such lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

const std::string kGood = "W1AW|A|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||60032|33150|23150||\n";

std::string record(const std::string& call, const std::string& last, const std::string& zip,
                   const std::string& date) {
  return call + "|E|" + last + "|ANN|B|1 OAK ST|TOWN|OH|" + zip + "||" + date + "||||\n";
}

TEST(BuildValidation, EachBrokenRuleIsRefusedWithItsLine) {
  struct Case {
    std::string bad;     // the third line of the input
    std::string reason;  // after FILE:3:
  } cases[] = {
      {"K2XYZ|:|K2XYZ\n", "cross-reference from K2XYZ to itself"},
      {"K2XYZ|:|K3XYZ\n", "cross-reference from K2XYZ to K3XYZ leads round a cycle"},
      {record("K2XYZ", "SMITH", "4300", "60032"),
       "field 8 \"4300\" is neither a five-digit ZIP code nor a six-character postal code"},
      {record("K2XYZ", "SMITH", "43001", "60400"),
       "date \"60400\" (field 10) is not YYDDD with a day of its year (001 to 365, 366 in a leap "
       "year)"},
      {record("K2XYZ", "SMITH", "43001", "6040"), "date \"6040\" (field 10)"},
      // An expiry "00" is read as 2100 (this test holds until 2099), which is no leap year.
      {"K2XYZ|E|SMITH|ANN|B|1 OAK ST|TOWN|OH|43001|||00366|||\n",
       "date \"00366\" (field 11) is not YYDDD with a day of its year"},
      {record("K2XYZ", std::string(41, 'S'), "43001", "60032"),
       "last name (field 2) longer than 40 characters (41)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorFixture door;
    ASSERT_EQ(door.build_directory(kGood).status, 0);
    std::string before = door.read_file("db/tarvo1.dat");
    // The cycle case needs its partner line: K3XYZ -> K2XYZ on line 4.
    std::string input = kGood + "K9ZZZ|:|W1AW\n" + c.bad + "K3XYZ|:|K2XYZ\n";
    if (c.bad.find("K3XYZ") == std::string::npos) input = kGood + "K9ZZZ|:|W1AW\n" + c.bad;
    RunResult run = door.build_directory(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(door.path("records.txt") + ":3: " + c.reason), std::string::npos)
        << run.err;
    EXPECT_EQ(door.read_file("db/tarvo1.dat"), before);
  }
}

TEST(BuildValidation, ACrossReferenceToAnAbsentCallIsAWarning) {
  DoorFixture door;
  RunResult run = door.build_directory(kGood + "K2XYZ|:|K7NEW\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(door.path("records.txt") +
                         ":2: warning: cross-reference from K2XYZ to K7NEW, which is not in the "
                         "directory"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 cross-references name a call sign that is not in the directory"),
            std::string::npos)
      << run.err;
  RunResult check = door.admin({"check", door.path("db")});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("tarvo1.dat:3: warning: cross-reference from K2XYZ to K7NEW"),
            std::string::npos)
      << check.out;
}

// Lines that break the rules in a directory built before them, or edited by hand. (Line 1 of
// a database is its header, so its first record is line 2.)
TEST(BuildValidation, CheckReportsTheSameOnABuiltDirectory) {
  DoorFixture door;
  ASSERT_EQ(door.build_directory(kGood).status, 0);
  // Keys that sort after W1AW's, so that the lines added at the end keep the order.
  door.write_file("db/tarvo1.dat", door.read_file("db/tarvo1.dat") + "W 1ZZ |:|W1ZZ\r\n" +
                                       "W 2AA |E|SMITH|ANN|B|1 OAK ST|TOWN|OH|4300||60032||||\r\n");
  RunResult check = door.admin({"check", door.path("db")});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("cross-reference from W1ZZ to itself"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("field 8 \"4300\" is neither"), std::string::npos) << check.out;
}

// The door follows at most ten cross-references from the call sign typed: a line whose record
// lies further away would answer "not in the directory", so build refuses it and check
// reports it.
TEST(BuildValidation, ChainsLongerThanTheDoorFollowsAreRefused) {
  // Q1AA -> Q1AB -> ... -> the last one refers to W1AW; `links` cross-references in all.
  auto chain = [](int links) {
    std::string text;
    for (int i = 0; i < links; ++i) {
      std::string from = std::string("Q1A") + static_cast<char>('A' + i);
      std::string to = i + 1 < links ? std::string("Q1A") + static_cast<char>('A' + i + 1) : "W1AW";
      text += from + "|:|" + to + "\n";
    }
    return text;
  };
  DoorFixture door;
  ASSERT_EQ(door.build_directory(kGood + chain(10)).status, 0);
  std::string before = door.read_file("db/tarvo1.dat");
  RunResult check = door.admin({"check", door.path("db")});
  EXPECT_EQ(check.status, 0) << check.out;

  // Twelve: the first two lines are eleven and twelve references from W1AW.
  RunResult run = door.build_directory(kGood + chain(12));
  EXPECT_EQ(run.status, 1);
  const std::string reason =
      " reaches its record only after more than 10 cross-references, and the door follows at "
      "most 10";
  EXPECT_NE(
      run.err.find(door.path("records.txt") + ":2: cross-reference from Q1AA to Q1AB" + reason),
      std::string::npos)
      << run.err;
  EXPECT_NE(
      run.err.find(door.path("records.txt") + ":3: cross-reference from Q1AB to Q1AC" + reason),
      std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(":4: "), std::string::npos) << run.err;
  EXPECT_EQ(door.read_file("db/tarvo1.dat"), before);

  // A line added by hand in front of the ten (its key sorts last).
  door.write_file("db/tarvo1.dat", before + "Q 9ZZ |:|Q1AA\r\n");
  check = door.admin({"check", door.path("db")});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("tarvo1.dat:13: offset " + std::to_string(before.size()) +
                           ": cross-reference from Q9ZZ to Q1AA" + reason),
            std::string::npos)
      << check.out;
}

}  // namespace
}  // namespace keldrun
