// SPDX-License-Identifier: MIT
// Tests of the US dump's daily files laid over the weekly: what a day's changes do to the
// records (a move, a new grant, a cancellation, a call sign reissued), the order of the
// dailies by their creation dates, and the dailies that make the import fail (two of one day,
// no date, a missing day) or that are skipped (made before the weekly).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/creation_date.h"
#include "import/uls_import.h"
#include "import/zip_archive.h"
#include "stored_zip.h"

namespace keldrun::tools {
namespace {

// The weekly fixture: its counts file says "Sun Mar 01 12:01:25 EST 2026".
const std::string kWeekly = std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/uls";

// HD, EN and AM rows of the fixture's layouts, with the fields the importer reads.
std::string hd_row(const std::string& usi, const std::string& call, const std::string& status,
                   const std::string& granted, const std::string& last_action) {
  // The file number is built from the licence identifier: "900000101" gives "0099000101". The
  // expiry keeps the month and day of the grant and sets the year to 2036, so "03/15/2021" expires
  // on "03/15/2036".
  std::string row = "HD|" + usi + "|0099" + usi.substr(3) + "||" + call + "|" + status + "|HA|" +
                    granted + "|" + granted.substr(0, 6) + "2036";
  // One separator for each field from 9 to 41, counted from 0, so that the grant date repeated
  // after the loop lands in field 42 and the last action in field 43. A changed bound would shift
  // both dates.
  for (int field = 9; field < 42; ++field) row += "|";
  return row + "|" + granted + "|" + last_action + "|||||||||||||||";
}

std::string en_row(const std::string& usi, const std::string& call, const std::string& last,
                   const std::string& first, const std::string& street, const std::string& city,
                   const std::string& state, const std::string& zip) {
  // The field between the first and last name stays empty, so a record written from this row has
  // no middle initial: the weekly's "B" for QA1AAA disappears once such a row replaces its EN row.
  return "EN|" + usi + "|0099" + usi.substr(3) + "||" + call + "|L|L99|" + last + ", " + first +
         "|" + first + "||" + last + "|||||" + street + "|" + city + "|" + state + "|" + zip +
         "|||000|0099|I||||||";
}

std::string am_row(const std::string& usi, const std::string& call, const std::string& cls,
                   const std::string& previous = "") {
  // The previous call sign stands in field 15, counted from 0. Left at its default, the row names
  // none and so gives no ground for a cross-reference.
  return "AM|" + usi + "|0099" + usi.substr(3) + "||" + call + "|" + cls + "|D|1||||||||" +
         previous + "||";
}

std::string counts(const std::string& date) {
  return "File Creation Date: " + date + "\r\n";
}

// Reads in binary, so line ends come back as written. A file that cannot be opened gives an empty
// string, not an error.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A test may call import() more than once: report, errors and records are set afresh by each call.
// The directory is not, so records.txt stays after a successful import, and a check that no output
// exists has to come before the first success in that test.
class ImportDailies : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the X's in place and so needs a writable array, not a string literal.
    char name[] = "/tmp/kd-daily-XXXXXX";
    dir_ = mkdtemp(name) != nullptr ? name : "";
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // TearDown().
    std::filesystem::remove_all(dir_, ignored);
  }

  // A daily folder `name` with a counts file and the given rows.
  std::string daily(const std::string& name, const std::string& date,
                    const std::vector<std::string>& hd, const std::vector<std::string>& en,
                    const std::vector<std::string>& am) {
    std::string folder = dir_ + "/" + name;
    std::filesystem::create_directory(folder);
    write(folder + "/counts", counts(date));
    // No rows give an empty text, so a daily without changes in one table still has that file,
    // with zero bytes.
    auto lines = [](const std::vector<std::string>& rows) {
      std::string text;
      for (const std::string& row : rows) text += row + "\r\n";
      return text;
    };
    write(folder + "/HD.dat", lines(hd));
    write(folder + "/EN.dat", lines(en));
    write(folder + "/AM.dat", lines(am));
    return folder;
  }

  static void write(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the importer opens the file. An existing file is replaced, which the undated daily's test
    // uses to spoil its counts line.
    std::ofstream(path, std::ios::binary) << text;
  }

  // Runs the import of the weekly fixture with `dailies`; the records written, or "" when
  // the import failed (`errors_` then holds what it printed).
  bool import(const std::vector<std::string>& dailies, bool allow_gaps = false,
              double max_malformed = 100) {
    UlsImportOptions options;
    options.input = kWeekly;
    options.dailies = dailies;
    options.allow_gaps = allow_gaps;
    options.output = dir_ + "/records.txt";
    options.current_year = 2026;
    // The default of 100 switches the malformed-row limit off, since a share of rows cannot be
    // more than 100%.
    options.max_malformed_percent = max_malformed;
    // Without a fresh report, the files and dailies of an earlier import in the same test could be
    // counted again.
    report_ = UlsImportReport{};
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* errors = open_memstream(&buffer, &size);
    bool ok = run_uls_import(options, report_, errors);
    // open_memstream() guarantees the buffer and its size only after a flush or close, so the
    // stream is closed before they are read. The buffer then belongs to the caller and is released
    // with free().
    std::fclose(errors);
    errors_.assign(buffer, size);
    std::free(buffer);
    // A failed import empties the records, so record() cannot find a line left from an earlier
    // successful run.
    records_ = ok ? read_text(options.output) : "";
    return ok;
  }

  // The record line of `call` in the output, "" when there is none.
  std::string record(const std::string& call) const {
    std::istringstream lines(records_);
    std::string line;
    while (std::getline(lines, line)) {
      // Searching backwards from position 0 is a test for a prefix. The separator belongs to it,
      // so a call sign does not match a longer one that begins with the same letters.
      if (line.rfind(call + "|", 0) == 0) return line;
    }
    return "";
  }

  std::string dir_;
  std::string errors_;
  std::string records_;
  // Its files come in threes, the weekly's first and then those of each applied daily in date
  // order: HD at 0, EN at 2, the first daily's HD at 3 and its EN at 5, the second daily's HD at
  // 6.
  UlsImportReport report_;
};

// The three days follow straight on the weekly's Sunday. Monday alone, or Monday with Tuesday,
// leaves no gap; Wednesday without Tuesday does.
const char kMonday[] = "Mon Mar 02 06:10:00 EST 2026";
const char kTuesday[] = "Tue Mar 03 06:10:00 EST 2026";
const char kWednesday[] = "Wed Mar 04 06:10:00 EST 2026";

// The baseline for the tests below: 03/15/2021 is day 74 and is stored as 21074. QB2CCC and QA5DDD
// are cross-references here, which the cancellation and the reissue later remove.
TEST_F(ImportDailies, WeeklyAloneAsBefore) {
  ASSERT_TRUE(import({})) << errors_;
  EXPECT_EQ(record("QA1AAA"),
            "QA1AAA|E|TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||"
            "FCC HA");
  EXPECT_EQ(record("QA5DDD"), "QA5DDD|:|QN6EE");
  EXPECT_EQ(record("QB2CCC"), "QB2CCC|:|QN2BB");
  // With no dailies to compare it with, the weekly's creation date is not put in the report.
  EXPECT_TRUE(report_.weekly_created.empty());
}

TEST_F(ImportDailies, AMoveAndANewGrant) {
  // QA1AAA moves (the same licence identifier, a new file number, a ZIP+4); QN8NEW is new.
  std::string tuesday =
      daily("l_am_mon", kMonday,
            {hd_row("900000101", "QA1AAA", "A", "03/15/2021", "03/02/2026"),
             hd_row("900000301", "QN8NEW", "A", "03/02/2026", "03/02/2026")},
            {en_row("900000101", "QA1AAA", "Testperson", "Alma", "88 Moved Ave", "Testville", "CT",
                    "061112222"),
             en_row("900000301", "QN8NEW", "Newcomer", "Finn", "5 Fresh Start Rd", "Beginville",
                    "OH", "43999")},
            {am_row("900000101", "QA1AAA", "E"), am_row("900000301", "QN8NEW", "T")});
  ASSERT_TRUE(import({tuesday})) << errors_;
  // The expiry becomes 36075, not 36074, because 2036 is a leap year and 15 March is its day 75.
  // The last action of 03/02/2026 is 26061 (31 + 28 + 2), and the nine-digit ZIP is cut to its
  // first five.
  EXPECT_EQ(record("QA1AAA"),
            "QA1AAA|E|TESTPERSON|ALMA||88 MOVED AVE|TESTVILLE|CT|06111||21074|36075|26061||"
            "FCC HA");
  EXPECT_EQ(record("QN8NEW"),
            "QN8NEW|T|NEWCOMER|FINN||5 FRESH START RD|BEGINVILLE|OH|43999||26061|36062|26061||"
            "FCC HA");
  // Everything else as in the weekly.
  EXPECT_EQ(record("QK4CLB"),
            "QK4CLB|C|SAMPLE TOWN RADIO CLUB|||1 CLUB HOUSE LN|TESTVILLE|GA|30999||20335|30334|"
            "20336|TRUSTEE QA1AAA|FCC HA");
  EXPECT_EQ(report_.weekly_created, "2026-03-01 12:01:25 EST");
  ASSERT_EQ(report_.dailies.size(), 1u);
  EXPECT_TRUE(report_.dailies[0].applied);
  ASSERT_EQ(report_.files.size(), 6u);
  EXPECT_EQ(report_.files[0].count(RowReason::kReplacedByDaily), 1u);  // QA1AAA's HD row
  EXPECT_EQ(report_.files[3].name, "l_am_mon:HD.dat");
  EXPECT_EQ(report_.files[3].count(RowReason::kKept), 2u);
  EXPECT_EQ(report_.files[5].count(RowReason::kKept), 2u);
}

// The AM row still names QB2CCC as the previous call, so the cross-reference goes because the
// licence is cancelled, not because the link to it was lost.
TEST_F(ImportDailies, ACancellationTakesTheLicenceAndItsCrossReferenceOut) {
  std::string monday =
      daily("l_am_sun", kMonday, {hd_row("900000102", "QN2BB", "C", "07/01/2022", "03/02/2026")},
            {en_row("900000102", "QN2BB", "O'Example", "Dee", "", "Sampleton", "OR", "97401")},
            {am_row("900000102", "QN2BB", "E", "QB2CCC")});
  ASSERT_TRUE(import({monday})) << errors_;
  EXPECT_EQ(record("QN2BB"), "");
  EXPECT_EQ(record("QB2CCC"), "");  // its cross-reference went with it
  // Shows that the two empty results above do not come from an output that is empty altogether.
  EXPECT_NE(record("QA1AAA"), "");
}

// The new identifier matches no row of the old licence, so nothing is replaced by identifier here.
// The call sign now has a record of its own, and that takes the place of the cross-reference.
TEST_F(ImportDailies, AReissuedCallShowsItsNewHolderAndTheCrossReferenceFollows) {
  // QA5DDD, cancelled in the weekly and a cross-reference to QN6EE there, is granted to a new
  // holder under a new licence identifier.
  std::string monday =
      daily("l_am_sun", kMonday, {hd_row("900000302", "QA5DDD", "A", "03/02/2026", "03/02/2026")},
            {en_row("900000302", "QA5DDD", "Nextholder", "Ivy", "1 New Rd", "Reno", "NV", "89501")},
            {am_row("900000302", "QA5DDD", "G")});
  ASSERT_TRUE(import({})) << errors_;
  // Saved before the second import, which resets the report. The weekly fixture may have such
  // cases already, so the test looks for one more and not for a fixed count.
  const std::uint64_t active_before = report_.previous_call_active;
  ASSERT_TRUE(import({monday})) << errors_;
  EXPECT_EQ(record("QA5DDD"),
            "QA5DDD|G|NEXTHOLDER|IVY||1 NEW RD|RENO|NV|89501||26061|36062|26061||FCC HA");
  // QN6EE still names its previous call, but no cross-reference leads there any more.
  EXPECT_NE(record("QN6EE").find("|EX QA5DDD|"), std::string::npos);
  EXPECT_EQ(records_.find("QA5DDD|:|"), std::string::npos);
  EXPECT_EQ(report_.previous_call_active, active_before + 1);
}

TEST_F(ImportDailies, DailiesApplyInTheOrderOfTheirDatesWhateverTheCommandLine) {
  // The dailies made here differ in street and creation date alone, so the street in the record
  // tells which of them was laid on last.
  auto moved = [this](const std::string& name, const char* date, const std::string& street) {
    return daily(
        name, date, {hd_row("900000101", "QA1AAA", "A", "03/15/2021", "03/02/2026")},
        {en_row("900000101", "QA1AAA", "Testperson", "Alma", street, "Testville", "CT", "06111")},
        {am_row("900000101", "QA1AAA", "E")});
  };
  std::string monday = moved("l_am_sun", kMonday, "1 First St");
  std::string tuesday = moved("l_am_mon", kTuesday, "2 Second St");
  // Tuesday is given first on purpose. If the order of the arguments decided, Monday's "1 FIRST
  // ST" would win and the report would list the two the other way round.
  ASSERT_TRUE(import({tuesday, monday})) << errors_;
  EXPECT_NE(record("QA1AAA").find("|2 SECOND ST|"), std::string::npos) << record("QA1AAA");
  ASSERT_EQ(report_.dailies.size(), 2u);
  EXPECT_EQ(report_.dailies[0].path, monday);
  EXPECT_EQ(report_.dailies[1].path, tuesday);
  // Monday's rows were replaced by Tuesday's.
  EXPECT_EQ(report_.files[3].count(RowReason::kReplacedByDaily), 1u);
  EXPECT_EQ(report_.files[6].count(RowReason::kKept), 1u);
}

TEST_F(ImportDailies, ADailyMadeBeforeTheWeeklyIsSkippedAndNamed) {
  // The row cancels QA1AAA, so the record would be gone had this daily been applied.
  std::string old = daily("l_am_fri", "Sat Feb 28 06:10:00 EST 2026",
                          {hd_row("900000101", "QA1AAA", "C", "03/15/2021", "02/27/2026")}, {}, {});
  ASSERT_TRUE(import({old})) << errors_;
  EXPECT_NE(record("QA1AAA"), "");
  ASSERT_EQ(report_.dailies.size(), 1u);
  // A skipped daily stays in the list of dailies, marked as not applied, but adds no entries to
  // the files: those remain the weekly's three.
  EXPECT_FALSE(report_.dailies[0].applied);
  EXPECT_EQ(report_.files.size(), 3u);
  EXPECT_NE(uls_summary(report_).find("daily " + old +
                                      " created 2026-02-28 06:10:00 EST: not after the weekly, "
                                      "skipped\n"),
            std::string::npos)
      << uls_summary(report_);
}

// Only EN.dat has a row; HD.dat and AM.dat are empty. Class and dates therefore stay as in the
// weekly (E, 21074, 31074, 21075), while the street is the daily's.
TEST_F(ImportDailies, AnEnOrAmRowWithoutItsHeaderReplacesJustThatRow) {
  std::string monday = daily("l_am_sun", kMonday, {},
                             {en_row("900000101", "QA1AAA", "Testperson", "Alma", "3 Side St",
                                     "Testville", "CT", "06111")},
                             {});
  ASSERT_TRUE(import({monday})) << errors_;
  // The class, dates and middle initial still come from the weekly's HD and AM rows.
  EXPECT_EQ(record("QA1AAA"),
            "QA1AAA|E|TESTPERSON|ALMA||3 SIDE ST|TESTVILLE|CT|06111||21074|31074|21075||FCC HA");
  // The weekly's HD row is still in use, unlike in the move above, where the daily brought an HD
  // row of its own and this count was 1.
  EXPECT_EQ(report_.files[0].count(RowReason::kReplacedByDaily), 0u);
  EXPECT_EQ(report_.files[2].count(RowReason::kReplacedByDaily), 1u);
}

TEST_F(ImportDailies, AMissingDayFailsTheImportUnlessAllowed) {
  // This daily has no rows; its creation date alone closes the gap on Monday.
  std::string monday = daily("l_am_sun", kMonday, {}, {}, {});
  std::string wednesday = daily(
      "l_am_tue", kWednesday, {hd_row("900000301", "QN8NEW", "A", "03/04/2026", "03/04/2026")},
      {en_row("900000301", "QN8NEW", "Newcomer", "Finn", "5 Rd", "Beginville", "OH", "43999")},
      {am_row("900000301", "QN8NEW", "T")});
  EXPECT_FALSE(import({monday, wednesday}));
  EXPECT_EQ(errors_,
            "keldrun-admin import-uls: no daily made on 2026-03-03 (Tue), between l_am_sun "
            "(2026-03-02 (Mon)) and l_am_tue (2026-03-04 (Wed)); a licence changed on a missing "
            "day would be shown as it was (--allow-gaps imports all the same)\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/records.txt"));

  // The first daily after the weekly missing too.
  EXPECT_FALSE(import({wednesday}));
  EXPECT_NE(errors_.find("no daily made on 2026-03-02 (Mon), 2026-03-03 (Tue), between the "
                         "weekly uls (2026-03-01 (Sun)) and l_am_tue"),
            std::string::npos)
      << errors_;

  // Allowing gaps lets the import through but does not silence it: the missing day still appears
  // in the summary.
  ASSERT_TRUE(import({monday, wednesday}, true)) << errors_;
  EXPECT_NE(record("QN8NEW"), "");
  EXPECT_NE(uls_summary(report_).find("missing days imported over: no daily made on 2026-03-03"),
            std::string::npos);
}

TEST_F(ImportDailies, AnEmptyNoChangesDailyCountsAsPresent) {
  if (!zip_support_available()) GTEST_SKIP() << "this build reads no zip archives (no libzip)";
  // A day without changes: an archive holding only its counts file, 160 bytes.
  std::string empty = testing::stored_zip({{"counts", counts(kMonday)}});
  // The size follows from the zip layout: a local header of 30 + 6 bytes for the name, 50 bytes of
  // text, a directory entry of 46 + 6 and an end record of 22 make 160.
  ASSERT_EQ(empty.size(), 160u);
  write(dir_ + "/l_am_sun.zip", empty);
  std::string tuesday = daily(
      "l_am_mon", kTuesday, {hd_row("900000301", "QN8NEW", "A", "03/03/2026", "03/03/2026")},
      {en_row("900000301", "QN8NEW", "Newcomer", "Finn", "5 Rd", "Beginville", "OH", "43999")},
      {am_row("900000301", "QN8NEW", "T")});
  // Gaps are not allowed here, so if the archive did not count for Monday, Tuesday's daily would
  // leave a day missing and the import would fail.
  ASSERT_TRUE(import({dir_ + "/l_am_sun.zip", tuesday})) << errors_;
  EXPECT_NE(record("QN8NEW"), "");
  // The archive has no HD.dat, yet its entry is there with zero rows. Tuesday's HD file therefore
  // comes at 6, not at 3.
  EXPECT_EQ(report_.files[3].rows, 0u);
  EXPECT_TRUE(report_.gaps.empty());
}

// The times lie 22 hours apart, so it is the calendar day that clashes, not the moment. Neither
// daily has a row, so the refusal does not depend on their contents.
TEST_F(ImportDailies, TwoDailiesOfOneDayFail) {
  std::string early = daily("a", "Mon Mar 02 01:00:00 EST 2026", {}, {}, {});
  std::string late = daily("b", "Mon Mar 02 23:00:00 EST 2026", {}, {}, {});
  EXPECT_FALSE(import({early, late}));
  EXPECT_EQ(errors_, "keldrun-admin import-uls: " + early + " and " + late +
                         ": both made on 2026-03-02 (Mon) (created 2026-03-02 01:00:00 EST and "
                         "2026-03-02 23:00:00 EST); give one daily a day\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/records.txt"));
}

// An unknown date fails the import instead of skipping the daily, because its place in the order
// could not be told. An unreadable line is reported with the path of the counts file and the text
// found; a missing file is reported with the path of the daily.
TEST_F(ImportDailies, ADailyWithoutAReadableDateFails) {
  std::string undated = daily("l_am_sun", kMonday, {}, {}, {});
  write(undated + "/counts", "File Creation Date: sometime\r\n");
  EXPECT_FALSE(import({undated}));
  EXPECT_EQ(errors_, "keldrun-admin import-uls: " + undated +
                         "/counts: its counts file gives no creation date (\"File Creation Date: "
                         "...\" expected, \"File Creation Date: sometime\" found)\n");
  std::filesystem::remove(undated + "/counts");
  EXPECT_FALSE(import({undated}));
  EXPECT_EQ(errors_, "keldrun-admin import-uls: " + undated +
                         ": no counts file, so the date it was made is unknown\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/records.txt"));
}

TEST_F(ImportDailies, ADailysMalformedRowsCountOnTheirOwn) {
  // One good and one malformed row: half the daily's HD rows, far under 1% of the weekly's
  // and the daily's together were they counted as one file.
  std::string monday = daily(
      "l_am_sun", kMonday,
      {hd_row("900000301", "QN8NEW", "A", "03/02/2026", "03/02/2026"), "HD|900000302|broken"},
      {en_row("900000301", "QN8NEW", "Newcomer", "Finn", "5 Rd", "Beginville", "OH", "43999")},
      {am_row("900000301", "QN8NEW", "T")});
  EXPECT_FALSE(import({monday}, false, 1));
  EXPECT_EQ(errors_,
            "keldrun-admin import-uls: l_am_sun:HD.dat: 1 of 2 rows malformed, more "
            "than 1%; " +
                dir_ + "/records.txt not written\n");
  // One of two rows is exactly 50%, and only a share above the limit fails, so a limit of 50 lets
  // the same daily through. The malformed row is left out and the good one is imported.
  ASSERT_TRUE(import({monday}, false, 50)) << errors_;
  EXPECT_NE(record("QN8NEW"), "");
}

// The weekday may be left out and text after the line end is ignored, but extra text on the line
// itself is refused. So are a day the year does not have (29 February 2026, though 2028 has it),
// hour 25, an unknown zone and a two-digit year.
TEST(CreationDate, ReadsTheCountsLine) {
  struct Case {
    const char* text;
    bool ok;
    const char* read;
  };
  const Case cases[] = {
      {"File Creation Date: Sun Mar 01 12:01:25 EST 2026\r\nmore", true, "2026-03-01 12:01:25 EST"},
      {"File Creation Date: Sun Jul 05 06:00:00 EDT 2026\n", true, "2026-07-05 06:00:00 EDT"},
      {"File Creation Date: Feb 29 00:00:00 UTC 2028", true, "2028-02-29 00:00:00 UTC"},
      {"File Creation Date: Sun Feb 29 00:00:00 EST 2026", false, ""},
      {"File Creation Date: Sun Mar 01 25:01:25 EST 2026", false, ""},
      {"File Creation Date: Sun Mar 01 12:01:25 XYZ 2026", false, ""},
      {"File Creation Date: Sun Mar 01 12:01:25 EST 26", false, ""},
      {"File Creation Date: Sun Mar 01 12:01:25 EST 2026 extra", false, ""},
      {"Creation Date: Sun Mar 01 12:01:25 EST 2026", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    CreationDate date;
    EXPECT_EQ(parse_creation_date(c.text, date), c.ok) << c.text;
    // The text is compared after a successful read only; what a failed one leaves in the date is
    // not part of this test.
    if (c.ok) {
      EXPECT_EQ(date.text, c.read);
    }
  }
  CreationDate est, edt;
  ASSERT_TRUE(parse_creation_date("File Creation Date: Sun Mar 08 01:30:00 EST 2026", est));
  ASSERT_TRUE(parse_creation_date("File Creation Date: Sun Mar 08 03:30:00 EDT 2026", edt));
  // 01:30 EST is 06:30 UTC and 03:30 EDT is 07:30 UTC: one hour apart, although the clock times
  // differ by two. The day is the same for both, since it is the calendar date as written.
  EXPECT_EQ(edt.instant - est.instant, 3600);  // the zones are taken into account
  EXPECT_EQ(edt.day, est.day);
  EXPECT_EQ(day_text(est.day), "2026-03-08 (Sun)");
  // Day numbers count from 0 on 1 January 1970, which pins both the starting point and the
  // weekday.
  EXPECT_EQ(day_text(0), "1970-01-01 (Thu)");
}

}  // namespace
}  // namespace keldrun::tools
