// SPDX-License-Identifier: MIT
// What an update tells and keeps: the changes it made by input, no switch when the records
// are the live generation's own, the report each generation keeps (which the door, check and
// rollback leave alone), and `status` over the live and the previous generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"
#include "menu/menu.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

// The lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    start = end + 1;
  }
  return found;
}

class UpdateHistory : public ::testing::Test {
 protected:
  RunResult update(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"update"};
    for (const std::string& file : files) {
      args.push_back("--records");
      args.push_back(door_.path(file));
    }
    args.push_back(door_.path("db"));
    return door_.admin(args);
  }
  std::string records(const std::string& file) { return "records " + door_.path(file); }

  DoorFixture door_;
};

constexpr const char kFirst[] =
    "QA1AAA|A|SMITH|JOHN|Q|1 MAIN ST|TOWN|NY|12345||||||\n"
    "QA1BBB|E|JONES|MARY||2 MAIN ST|TOWN|NY|12345||||||\n";
// QA1AAA changed, QA1BBB removed, QA1CCC added, and a cross-reference added.
constexpr const char kSecond[] =
    "QA1AAA|A|SMITH|JOHN|R|1 MAIN ST|TOWN|NY|12345||||||\n"
    "QA1CCC|G|BROWN|ANN||3 MAIN ST|TOWN|NY|12345||||||\n"
    "QX1OLD|:|QA1CCC\n";

TEST_F(UpdateHistory, ChangesAreCountedAndTheSameRecordsDoNotSwitch) {
  door_.write_file("us.txt", kFirst);
  door_.write_file("local.txt", "QB2BBB|A|LOCAL|LEE||9 OAK ST|CITY|OH|43001||||||\n");
  RunResult first = update({"us.txt", "local.txt"});
  ASSERT_EQ(first.status, 0) << first.err;
  // The fixture's directory was made by `build`, which keeps no prints to compare with.
  EXPECT_EQ(
      lines_starting(first.out, "changes:"),
      std::vector<std::string>{"changes: not known (the live generation has no update report)"});
  EXPECT_EQ(lines_starting(first.out, "records:"),
            std::vector<std::string>{"records: 3 (" + records("us.txt") + " 2, " +
                                     records("local.txt") + " 1); cross-references: 0"});
  std::string first_bytes = door_.generation_bytes("db");

  door_.write_file("us.txt", kSecond);
  RunResult second = update({"us.txt", "local.txt"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(lines_starting(second.out, "changes:"),
            std::vector<std::string>{"changes: " + records("us.txt") +
                                     " 1 added, 1 removed, 1 changed; " + records("local.txt") +
                                     " 0 added, 0 removed, 0 changed; cross-references 1 added, "
                                     "0 removed"});
  EXPECT_NE(second.out.find("db: the new generation is live"), std::string::npos) << second.out;
  std::string second_bytes = door_.generation_bytes("db");
  ASSERT_NE(second_bytes, first_bytes);

  // The same records again: nothing is built, nothing switched, and the generation rollback
  // would return to is still the first one.
  RunResult same = update({"us.txt", "local.txt"});
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(lines_starting(same.out, door_.path("db") + ":"),
            std::vector<std::string>{door_.path("db") +
                                     ": the records are the same as the live generation's; "
                                     "nothing switched"});
  EXPECT_EQ(same.out.find("built"), std::string::npos) << same.out;  // no build, no "built:"
  EXPECT_EQ(door_.generation_bytes("db"), second_bytes);
  EXPECT_EQ(door_.generation_bytes("db.keldrun-previous"), first_bytes);
  EXPECT_FALSE(door_.exists("db.keldrun-staging"));
  EXPECT_FALSE(door_.exists("db.keldrun-update"));

  // The same lines from other inputs are the same records too; a changed block size is not.
  door_.write_file("all.txt", std::string(kSecond) + door_.read_file("local.txt"));
  EXPECT_NE(update({"all.txt"}).out.find("nothing switched"), std::string::npos);
  RunResult reblocked = door_.admin(
      {"update", "--block-size", "64", "--records", door_.path("all.txt"), door_.path("db")});
  ASSERT_EQ(reblocked.status, 0) << reblocked.err;
  EXPECT_NE(reblocked.out.find("the new generation is live"), std::string::npos);
  ASSERT_EQ(door_.admin({"rollback", door_.path("db")}).status, 0);

  // A live generation whose files are not those the report was made for is rebuilt.
  std::string damaged = door_.read_file("db/tarvo4.dat") + "QZ9ZZZ|A|X|Y||||ZZ|||||||\r\n";
  door_.write_file("db/tarvo4.dat", damaged);
  RunResult repaired = update({"us.txt", "local.txt"});
  ASSERT_EQ(repaired.status, 0) << repaired.err;
  EXPECT_NE(repaired.out.find("the new generation is live"), std::string::npos);
  EXPECT_EQ(door_.generation_bytes("db"), second_bytes);
}

// status after two updates and a rollback; the report files in a generation do not bother
// check, rollback or the door.
TEST_F(UpdateHistory, StatusShowsTheLiveAndThePreviousGeneration) {
  door_.write_file("us.txt", kFirst);
  ASSERT_EQ(update({"us.txt"}).status, 0);
  door_.write_file("us.txt", kSecond);
  ASSERT_EQ(update({"us.txt"}).status, 0);

  RunResult status = door_.admin({"status", door_.path("db")});
  ASSERT_EQ(status.status, 0) << status.err;
  std::string input_line = "  input: records file " + door_.path("us.txt") + ", " +
                           std::to_string(std::string(kSecond).size()) + " bytes, changed ";
  EXPECT_EQ(lines_starting(status.out, door_.path("db")),
            (std::vector<std::string>{
                door_.path("db") + ": the live generation",
                door_.path("db") +
                    ".keldrun-previous: the previous generation (rollback switches back to it)"}));
  EXPECT_EQ(lines_starting(status.out, "  records:"),
            (std::vector<std::string>{
                "  records: 2 (" + records("us.txt") + " 2); cross-references: 1",
                "  records: 2 (" + records("us.txt") + " 2); cross-references: 0"}));
  EXPECT_EQ(lines_starting(status.out, "  changes:"),
            (std::vector<std::string>{"  changes: " + records("us.txt") +
                                          " 1 added, 1 removed, 1 changed; cross-references 1 "
                                          "added, 0 removed",
                                      "  changes: not known (the live generation has no update "
                                      "report)"}));
  ASSERT_EQ(lines_starting(status.out, input_line).size(), 1u) << status.out;
  EXPECT_EQ(lines_starting(status.out, "  built: ").size(), 2u) << status.out;

  EXPECT_EQ(door_.admin({"check", "--no-progress", door_.path("db")}).status, 0);
  RunResult back = door_.admin({"rollback", door_.path("db")});
  ASSERT_EQ(back.status, 0) << back.err;
  RunResult after = door_.admin({"status", door_.path("db")});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(lines_starting(after.out, "  changes:"),
            (std::vector<std::string>{"  changes: not known (the live generation has no update "
                                      "report)",
                                      "  changes: " + records("us.txt") +
                                          " 1 added, 1 removed, 1 changed; cross-references 1 "
                                          "added, 0 removed"}));
  EXPECT_EQ(door_.admin({"check", "--no-progress", door_.path("db")}).status, 0);
  door_.start_at(MENU_CALLSIGN);
  EXPECT_NE(door_.type({"QA1BBB"}).out.find("JONES"), std::string::npos);

  // A generation built by `build` has no report; no previous generation is said so.
  ASSERT_EQ(door_.admin({"build", door_.path("us.txt"), door_.path("other")}).status, 0);
  RunResult fresh = door_.admin({"update", "--records", door_.path("us.txt"), door_.path("fresh")});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(lines_starting(fresh.out, "changes:"),
            std::vector<std::string>{"changes: the first generation of the directory"});
  RunResult plain = door_.admin({"status", door_.path("other")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("  no update report (built by `keldrun-admin build`)\n"
                           "  files written: "),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find(door_.path("other") +
                           ".keldrun-previous: none (no previous generation to switch back to)"),
            std::string::npos)
      << plain.out;
  RunResult missing = door_.admin({"status", door_.path("nothing")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nothing: not a directory"), std::string::npos) << missing.err;
}

// The report names each input with its size and time, and a dump's own creation date where
// its counts file was read (the weekly and its dailies).
TEST_F(UpdateHistory, TheReportNamesTheDumpsAndTheirDates) {
  const std::string weekly = std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/uls";
  door_.write_file("l_am_sun/counts", "File Creation Date: Mon Mar 02 06:10:00 EST 2026\r\n");
  for (const char* name : {"HD.dat", "EN.dat", "AM.dat"}) {
    door_.write_file(std::string("l_am_sun/") + name, "");
  }
  RunResult run = door_.admin({"update", "--uls", weekly, "--max-malformed", "uls=100", "--year",
                               "2026", "--uls-daily", door_.path("l_am_sun"), door_.path("db")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> inputs = lines_starting(run.out, "input: ");
  ASSERT_EQ(inputs.size(), 2u) << run.out;
  EXPECT_EQ(inputs[0].rfind("input: US dump " + weekly + ", ", 0), 0u) << inputs[0];
  EXPECT_NE(inputs[0].find(" bytes, changed "), std::string::npos) << inputs[0];
  EXPECT_EQ(inputs[0].substr(inputs[0].size() - 33), ", created 2026-03-01 12:01:25 EST")
      << inputs[0];
  EXPECT_EQ(inputs[1].rfind("input: US daily " + door_.path("l_am_sun") + ", 0 bytes, changed ", 0),
            0u)
      << inputs[1];
  EXPECT_EQ(inputs[1].substr(inputs[1].size() - 33), ", created 2026-03-02 06:10:00 EST")
      << inputs[1];
}

}  // namespace
}  // namespace keldrun
