// The importers on hostile archives and dumps: two entries of one name refuse the archive,
// and a line longer than any published row is one malformed row that is never held whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door_fixture.h"
#include "import/zip_archive.h"
#include "stored_zip.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

std::string fixture_bytes(const std::string& relative) {
  std::ifstream in(std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/" + relative,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first `count` lines of `text`.
std::string first_lines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int n = 0; n < count && at != std::string::npos; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// The files of the live database directory, concatenated.
std::string live_bytes(const DoorFixture& door) {
  std::string bytes;
  for (int n = 1; n <= 4; ++n) {
    for (const char* suffix : {".dat", "x.dat"}) {
      bytes += door.read_file("db/tarvo" + std::to_string(n) + suffix) + "\n--\n";
    }
  }
  return bytes;
}

TEST(ImportArchives, TwoEntriesOfOneNameRefuseTheArchive) {
  if (!tools::zip_support_available()) GTEST_SKIP() << "this build reads no zip archives";
  DoorFixture door;
  const std::string hd = fixture_bytes("uls/HD.dat");
  // A short HD.dat, then the whole one (in a folder, or at the top with another case).
  for (const char* second : {"HD.dat", "weekly/HD.dat", "hd.DAT"}) {
    SCOPED_TRACE(second);
    door.write_file("l_amat.zip", testing::stored_zip({{"HD.dat", first_lines(hd, 6)},
                                                       {"AM.dat", fixture_bytes("uls/AM.dat")},
                                                       {second, hd},
                                                       {"EN.dat", fixture_bytes("uls/EN.dat")}}));
    RunResult run = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100",
                                door.path("l_amat.zip"), door.path("records.txt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldrun-admin import-uls: " + door.path("l_amat.zip") +
                           ": the archive has two entries named HD.dat (HD.dat and " + second +
                           "); it is refused\n");
    EXPECT_FALSE(door.exists("records.txt"));
  }
  // update leaves the live generation as it was.
  door.write_file("small.txt", "QA1AAA|E|SMITH|JOHN||1 MAIN ST|TOWN|CT|06111||||||\n");
  ASSERT_EQ(door.admin({"update", "--records", door.path("small.txt"), door.path("db")}).status, 0);
  const std::string before = live_bytes(door);
  RunResult update = door.admin({"update", "--no-progress", "--year", "2026", "--max-malformed",
                                 "100", "--uls", door.path("l_amat.zip"), door.path("db")});
  EXPECT_EQ(update.status, 1);
  EXPECT_NE(update.err.find("two entries named HD.dat"), std::string::npos) << update.err;
  EXPECT_NE(update.err.find("step \"import-uls\" failed"), std::string::npos) << update.err;
  EXPECT_EQ(live_bytes(door), before);

  const std::string list = fixture_bytes("ised/amateur_delim.txt");
  door.write_file("amateur_delim.zip",
                  testing::stored_zip(
                      {{"amateur_delim.txt", first_lines(list, 3)}, {"Amateur_Delim.txt", list}}));
  RunResult ised =
      door.admin({"import-ised", door.path("amateur_delim.zip"), door.path("records.txt")});
  EXPECT_EQ(ised.status, 1);
  EXPECT_EQ(ised.err, "keldrun-admin import-ised: " + door.path("amateur_delim.zip") +
                          ": the archive has two entries named amateur_delim.txt "
                          "(amateur_delim.txt and Amateur_Delim.txt); it is refused\n");
  EXPECT_FALSE(door.exists("records.txt"));
}

}  // namespace
}  // namespace keldrun
