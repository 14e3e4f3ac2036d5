// SPDX-License-Identifier: MIT
// End-to-end: `keldrun-admin update` with the US weekly dump and its dailies, and the door
// showing the day's changes; a refused daily leaves the live directory as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door_fixture.h"
#include "import/zip_archive.h"
#include "stored_zip.h"

namespace keldrun::testing {
namespace {

// Runs `keldrun-admin update` on a weekly dump plus small generated dailies, then checks both the
// tool's report and what the door shows from the live directory. write_monday lays down a daily as
// a folder, which is passed to --uls-daily or packed with stored_zip into a download folder.
// look_up then reads the result back through the door. The three updates of the first test share
// one fixture and depend on their order: the refused one must find the state the first left, and
// the last repeats its arguments with --allow-gaps.
const std::string kWeekly = std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/uls";

// A daily of Monday 2 March 2026, the day after the fixture's weekly: QA1AAA moves and
// QN8NEW is granted.
void write_monday(const DoorFixture& door, const std::string& name, const std::string& date) {
  // The day of a daily is taken from this line, not from its name: l_am_sun below carries a Monday
  // date and is reported as created 2026-03-02.
  door.write_file(name + "/counts", "File Creation Date: " + date + "\r\n");
  // The ids 900000101 and 900000301 recur in the EN and AM rows below and tie the three files
  // together, so change them in all three.
  door.write_file(name + "/HD.dat",
                  "HD|900000101|0099000301||QA1AAA|A|HA|03/15/2021|03/15/2031||||||||||N||||||||||"
                  "||||||||||||||03/15/2021|03/02/2026|||||||||||||||\r\n"
                  "HD|900000301|0099000301||QN8NEW|A|HA|03/02/2026|03/02/2036||||||||||N||||||||||"
                  "||||||||||||||03/02/2026|03/02/2026|||||||||||||||\r\n");
  // Names and addresses are in mixed case here, while the door shows capitals: "88 Moved Ave" is
  // looked for as "88 MOVED AVE".
  door.write_file(name + "/EN.dat",
                  "EN|900000101|0099000301||QA1AAA|L|L99000101|Testperson, Alma B|Alma|B|"
                  "Testperson|||||88 Moved Ave|Testville|CT|061112222|||000|0099000101|I||||||\r\n"
                  "EN|900000301|0099000301||QN8NEW|L|L99000301|Newcomer, Finn|Finn||Newcomer|||||"
                  "5 Fresh Start Rd|Beginville|OH|43999|||000|0099000301|I||||||\r\n");
  door.write_file(name + "/AM.dat",
                  "AM|900000101|0099000301||QA1AAA|E|D|1|||||||||G|\r\n"
                  "AM|900000301|0099000301||QN8NEW|T|D|8||||||||||\r\n");
}

// Returns only the answer to the call sign, so text from the opening screens or the menu cannot
// satisfy a caller's find.
std::string look_up(const DoorFixture& door, const std::string& call) {
  door.run("QX1ZZ", "0");
  door.type({"C"});
  return door.type({call}).out;
}

TEST(UpdateDailies, TheDoorShowsTheDaysChanges) {
  DoorFixture door;
  write_monday(door, "l_am_sun", "Mon Mar 02 06:10:00 EST 2026");
  // The directory must stay the last argument, because the later runs insert their options just
  // before it.
  const std::vector<std::string> update = {
      "update", "--uls", kWeekly,       "--max-malformed",     "100",
      "--year", "2026",  "--uls-daily", door.path("l_am_sun"), door.path("db")};
  RunResult first = door.admin(update);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("daily " + door.path("l_am_sun") +
                           " created 2026-03-02 06:10:00 EST: applied\n"),
            std::string::npos)
      << first.out;
  EXPECT_NE(look_up(door, "QA1AAA").find("88 MOVED AVE"), std::string::npos);
  EXPECT_NE(look_up(door, "QN8NEW").find("NEWCOMER"), std::string::npos);

  // A daily two days on, with Tuesday's missing: refused, the directory stays as it was.
  write_monday(door, "l_am_tue", "Wed Mar 04 06:10:00 EST 2026");
  // Replaces only EN.dat; HD.dat and AM.dat stay as write_monday made them. The new street tells
  // the outcomes apart: 5 FRESH START RD while this daily is refused, 9 LATER LN once it is
  // applied.
  door.write_file("l_am_tue/EN.dat",
                  "EN|900000301|0099000301||QN8NEW|L|L99000301|Newcomer, Finn|Finn||Newcomer|||||"
                  "9 Later Ln|Beginville|OH|43999|||000|0099000301|I||||||\r\n");
  std::vector<std::string> gap = update;
  // end() - 1 puts the option ahead of the directory and the second daily after the first.
  gap.insert(gap.end() - 1, {"--uls-daily", door.path("l_am_tue")});
  RunResult refused = door.admin(gap);
  EXPECT_EQ(refused.status, 1);
  // The applied daily is of 2 March and the new one of 4 March, so the day named as missing is the
  // 3rd.
  EXPECT_NE(refused.err.find("no daily made on 2026-03-03 (Tue), between l_am_sun"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("step \"import-uls\" failed"), std::string::npos) << refused.err;
  EXPECT_NE(look_up(door, "QN8NEW").find("5 FRESH START RD"), std::string::npos);

  gap.insert(gap.end() - 1, "--allow-gaps");
  RunResult allowed = door.admin(gap);
  ASSERT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(allowed.out.find("missing days imported over: no daily made on 2026-03-03 (Tue)"),
            std::string::npos)
      << allowed.out;
  EXPECT_NE(look_up(door, "QN8NEW").find("9 LATER LN"), std::string::npos);
}

// The folder fetch-uls keeps: l_amat.zip and the dailies beside it, found by their names.
TEST(UpdateDailies, TakesTheWeeklyAndTheDailiesOfADownloadFolder) {
  if (!tools::zip_support_available()) GTEST_SKIP() << "this build reads no zip archives";
  DoorFixture door;
  std::vector<std::pair<std::string, std::string>> weekly;
  for (const char* name : {"HD.dat", "EN.dat", "AM.dat", "counts"}) {
    // Binary mode keeps the CRLF line ends and the sizes unchanged on their way into the archive.
    std::ifstream in(kWeekly + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    weekly.emplace_back(name, bytes.str());
  }
  door.write_file("incoming/l_amat.zip", stored_zip(weekly));
  // Written outside incoming, so the folder being searched holds the daily only as a zip.
  write_monday(door, "monday", "Mon Mar 02 06:10:00 EST 2026");
  std::vector<std::pair<std::string, std::string>> daily;
  for (const char* name : {"HD.dat", "EN.dat", "AM.dat", "counts"}) {
    daily.emplace_back(name, door.read_file(std::string("monday/") + name));
  }
  door.write_file("incoming/l_am_sun.zip", stored_zip(daily));
  // A last week's daily, made before the weekly: skipped, and other files passed over.
  door.write_file("incoming/l_am_sat.zip",
                  stored_zip({{"counts", "File Creation Date: Sun Feb 28 06:00:00 EST 2026\r\n"}}));
  // Ends in .zip but is no archive, so choosing files by their ending alone would pick it up.
  door.write_file("incoming/amateur_delim.zip", "not a dump");
  door.write_file("incoming/notes.txt", "");
  RunResult run = door.admin({"update", "--uls-downloads", door.path("incoming"), "--year", "2026",
                              "--max-malformed", "100", door.path("db")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // That archive holds nothing but counts, so its date alone must be enough to skip it.
  EXPECT_NE(run.out.find("daily " + door.path("incoming/l_am_sat.zip") +
                         " created 2026-02-28 06:00:00 EST: not after the weekly, skipped\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("daily " + door.path("incoming/l_am_sun.zip") +
                         " created 2026-03-02 06:10:00 EST: applied\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(look_up(door, "QN8NEW").find("NEWCOMER"), std::string::npos);
}

}  // namespace
}  // namespace keldrun::testing
