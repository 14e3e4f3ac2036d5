// SPDX-License-Identifier: MIT
// The importers on hostile archives and dumps: two entries of one name refuse the archive,
// and a line longer than any published row is one malformed row that is never held whole.
#include <gtest/gtest.h>

#include <algorithm>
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

// Binary mode keeps the CR LF line ends as they are on disk, so the rows put into an archive are
// the fixture's own bytes.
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
  // The cut falls just after a line end, so callers can get the remaining lines with
  // `substr(first_lines(...).size())` and insert a row between the two parts without splitting
  // one.
  return text.substr(0, at);
}

// The files of the live database directory, concatenated.
std::string live_bytes(const DoorFixture& door) {
  std::string bytes;
  for (int n = 1; n <= 4; ++n) {
    for (const char* suffix : {".dat", "x.dat"}) {
      // The separator marks where each file ends, so bytes that moved from the end of one file to
      // the start of the next would still make two snapshots differ.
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
    // The two HD entries differ in content: six rows against the whole file. Taking either one
    // would quietly settle which licences are imported, hence the refusal.
    door.write_file("l_amat.zip", testing::stored_zip({{"HD.dat", first_lines(hd, 6)},
                                                       {"AM.dat", fixture_bytes("uls/AM.dat")},
                                                       {second, hd},
                                                       {"EN.dat", fixture_bytes("uls/EN.dat")}}));
    // The fixture has malformed rows of its own (3 of the 15 in HD.dat), far above the default
    // limit of 1%. Allowing 100% keeps them from being the reason for the failure.
    RunResult run = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100",
                                door.path("l_amat.zip"), door.path("records.txt")});
    EXPECT_EQ(run.status, 1);
    // The message gives the name looked for, then both entries as the archive spells them. Entries
    // match whatever their folder or letter case, so `weekly/HD.dat` and `hd.DAT` both clash with
    // `HD.dat`.
    EXPECT_EQ(run.err, "keldrun-admin import-uls: " + door.path("l_amat.zip") +
                           ": the archive has two entries named HD.dat (HD.dat and " + second +
                           "); it is refused\n");
    EXPECT_FALSE(door.exists("records.txt"));
  }
  // update leaves the live generation as it was.
  door.write_file("small.txt", "QA1AAA|E|SMITH|JOHN||1 MAIN ST|TOWN|CT|06111||||||\n");
  // A good generation has to be live first, so that the failed update below has something it could
  // damage.
  ASSERT_EQ(door.admin({"update", "--records", door.path("small.txt"), door.path("db")}).status, 0);
  const std::string before = live_bytes(door);
  // This reuses the archive left by the last pass of the loop, the one with `hd.DAT`.
  RunResult update = door.admin({"update", "--no-progress", "--year", "2026", "--max-malformed",
                                 "100", "--uls", door.path("l_amat.zip"), door.path("db")});
  EXPECT_EQ(update.status, 1);
  // Standard error must carry both the importer's own reason and the name of the update step that
  // stopped.
  EXPECT_NE(update.err.find("two entries named HD.dat"), std::string::npos) << update.err;
  EXPECT_NE(update.err.find("step \"import-uls\" failed"), std::string::npos) << update.err;
  EXPECT_EQ(live_bytes(door), before);

  const std::string list = fixture_bytes("ised/amateur_delim.txt");
  // The same rule for the Canadian list: the names differ only in case, and the first entry holds
  // just the header and two rows.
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

// A row of a few megabytes (a zip bomb's "line") is one malformed row, listed with its line;
// every other row is read as without it.
TEST(ImportArchives, ALineLongerThanAnyRowIsOneMalformedRow) {
  if (!tools::zip_support_available()) GTEST_SKIP() << "this build reads no zip archives";
  DoorFixture door;
  // 3 << 20 is 3,145,728 bytes without a line end, against the limit of 8192 bytes for a row.
  const std::string bomb(3u << 20, 'x');
  const std::string en = fixture_bytes("uls/EN.dat");
  const std::string en_rows = std::to_string(std::count(en.begin(), en.end(), '\n'));
  // The long row in the middle of EN.dat, and one at its end without a line end.
  const std::string cut_at = first_lines(en, 5);
  door.write_file("l_amat.zip",
                  testing::stored_zip({{"HD.dat", fixture_bytes("uls/HD.dat")},
                                       {"AM.dat", fixture_bytes("uls/AM.dat")},
                                       {"EN.dat", cut_at + "EN|" + bomb + "\r\n" +
                                                      en.substr(cut_at.size()) + "EN|1|" + bomb}}));
  // The reference run reads the same three files, without the long rows, from the source
  // directory.
  RunResult plain = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100",
                                std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/uls",
                                door.path("plain.txt")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult run =
      door.admin({"import-uls", "--year", "2026", "--max-malformed", "100", "--rejects",
                  door.path("rejects"), door.path("l_amat.zip"), door.path("records.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Equal output shows that reading picks up again at the right place: had the skipping run past
  // the line end, the row after it would be lost.
  EXPECT_EQ(door.read_file("records.txt"), door.read_file("plain.txt"));
  const std::string rejects = door.read_file("rejects");
  const std::string where = door.path("l_amat.zip") + ":EN.dat:";
  const std::string what =
      ": longer than 8192 bytes, more than any EN row holds (no line end?); the rest of it was "
      "passed over\n";
  EXPECT_NE(rejects.find(where + "6" + what), std::string::npos) << rejects.substr(0, 2000);
  EXPECT_NE(rejects.find(where + std::to_string(std::stoi(en_rows) + 2) + what), std::string::npos)
      << rejects.substr(0, 2000);
  // Two rows of 3 MiB are listed here, so a list this small proves that their text isn't copied
  // into it.
  EXPECT_LT(rejects.size(), 4000u);

  const std::string list = fixture_bytes("ised/amateur_delim.txt");
  door.write_file("list.txt",
                  first_lines(list, 2) + bomb + "\r\n" + list.substr(first_lines(list, 2).size()));
  RunResult ised_plain =
      door.admin({"import-ised", "--max-malformed", "100",
                  std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/ised/amateur_delim.txt",
                  door.path("ised-plain.txt")});
  ASSERT_EQ(ised_plain.status, 0) << ised_plain.err;
  RunResult ised =
      door.admin({"import-ised", "--max-malformed", "100", "--rejects", door.path("ised-rejects"),
                  door.path("list.txt"), door.path("ised.txt")});
  ASSERT_EQ(ised.status, 0) << ised.err;
  // As with the US dump, the long row must not change any record written from the rows around it.
  EXPECT_EQ(door.read_file("ised.txt"), door.read_file("ised-plain.txt"));
  EXPECT_NE(door.read_file("ised-rejects")
                .find(door.path("list.txt") + ":3: longer than 8192 bytes, more than any row of "
                                              "the list holds (no line end?); the rest of it "
                                              "was passed over\n"),
            std::string::npos)
      << door.read_file("ised-rejects").substr(0, 2000);
  // A header line that long fails the import.
  door.write_file("list.txt", bomb + "\r\n" + list);
  RunResult header = door.admin({"import-ised", door.path("list.txt"), door.path("ised.txt")});
  EXPECT_EQ(header.status, 1);
  EXPECT_EQ(header.err, "keldrun-admin import-ised: " + door.path("list.txt") +
                            ":1: the header line is longer than 8192 bytes\n");
}

}  // namespace
}  // namespace keldrun
