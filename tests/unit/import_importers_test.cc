// SPDX-License-Identifier: MIT
// Tests of import-uls and import-ised on the synthetic fixture files of tests/data/import:
// the join on the identifier, the record mapping, the cross-references and the row counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/ised_import.h"
#include "import/uls_import.h"
#include "import/zip_archive.h"
#include "stored_zip.h"

namespace keldrun::tools {
namespace {

// Runs the two importers over small fixture files and compares what they write, byte for byte,
// with text spelled out here, then checks the row counts in their reports. Each test that runs an
// importer makes its own scratch directory, points the options at a fixture or an altered copy of
// it, and reads the output back once the run has returned. The ULS tests share one expected text,
// so a plain directory, one with bare LF line ends and a zip archive must give the same records.
// The last test calls the ISED class, qualification and province functions directly, without
// files.
inline std::string import_fixture(const std::string& relative) {
  return std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/" + relative;
}

// Binary mode keeps CR and other control bytes as they are, which the exact comparisons and the
// altered fixture copies rely on. A file that cannot be opened reads as an empty string, so a
// missing output shows up as a mismatch in the caller's comparison.
inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The stream is closed when the function returns, so the bytes are in the file before an importer
// opens it.
inline void write_whole_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A fresh short temporary directory, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    // This has to be a writable array, because mkdtemp replaces the six X characters in place and
    // name then holds the path of the new directory.
    char name[] = "/tmp/kd-XXXXXX";
    path_ = mkdtemp(name) != nullptr ? name : "/tmp";
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Only joins the path; nothing is created, so tests that need a subdirectory call
  // create_directory themselves.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Eight records of fifteen fields, then two cross-reference lines that hold a former call, a colon
// where a record has its class, and the call that replaced it. QA7SWP and QB7SWP name each other
// as former calls but get no cross-reference, since both have records of their own. The order of
// the lines is part of the comparison.
const char kExpectedUlsRecords[] =
    "QA1AAA|E|TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||FCC HA\n"
    "QN2BB|E|O'EXAMPLE|DEE \"DOT\"||PO BOX 4521|SAMPLETON|OR|97401|EX QB2CCC|22182|32183|22183||"
    "FCC HV\n"
    "QW3XYZ|T|NEWHOLDER|CORA||300 FRESH AVE|NEWTOWN|PA|19998||24010|34010|24011||FCC HA\n"
    "QK4CLB|C|SAMPLE TOWN RADIO CLUB|||1 CLUB HOUSE LN|TESTVILLE|GA|30999||20335|30334|20336|"
    "TRUSTEE QA1AAA|FCC HA\n"
    "QN6EE|G|FICTIVE|EVAN||77 NOWHERE ST|PLACEHOLDER|TX|75999|EX QA5DDD|23092|33092|23093||"
    "FCC HV\n"
    "QA7SWP|E|SWAPPER JR|GAIL|Q|5 SWAP CT|MONTREAL|VT|05401|EX QB7SWP|24060||24060||FCC HV\n"
    "QB7SWP|E|SWAPPER|HANK||6 SWAP CT|BURLINGTON|VT|05402|EX QA7SWP|24366||||FCC HV\n"
    "QR8RAC|C|SAMPLE COUNTY RACES GROUP||||TAB CITY|NM|||60001|26001|25005|TRUSTEE QN6EE|"
    "FCC HA\n"
    "QA5DDD|:|QN6EE\n"
    "QB2CCC|:|QN2BB\n";

// A failed import is recorded with EXPECT_TRUE and does not stop the test, so the caller still
// gets the report and its own checks run on whatever was written.
UlsImportReport run_uls(const std::string& input, const std::string& output,
                        const std::string& rejects = "") {
  UlsImportOptions options;
  options.input = input;
  options.output = output;
  options.rejects = rejects;
  // A fixed year keeps the results from changing with the date on which the tests are run.
  options.current_year = 2026;
  options.max_malformed_percent = 100;  // the fixture is mostly rows of every bad kind
  UlsImportReport report;
  EXPECT_TRUE(run_uls_import(options, report, stderr));
  return report;
}

// The fixture holds: an expired previous holder of QW3XYZ beside the active licence (the
// join trap), a club and a RACES entity, vanity calls whose previous call is not active
// (QB2CCC, QA5DDD) and two that swapped calls (both active), a ZIP+4 with and without hyphen,
// a PO box, Latin-1 and control bytes, a "|" inside a value, a short row, a bad identifier, a
// call sign the door cannot find, a contact row, an orphan row and a non-amateur licence.
TEST(ImportUls, JoinsOnTheIdentifierAndMapsTheFixture) {
  ScratchDir dir;
  UlsImportReport report = run_uls(import_fixture("uls"), dir / "records.txt", dir / "rejects");
  EXPECT_EQ(read_whole_file(dir / "records.txt"), kExpectedUlsRecords);
  EXPECT_EQ(report.records, 8u);
  EXPECT_EQ(report.cross_references, 2u);
  EXPECT_EQ(report.previous_call_active, 2u);
  // The three dates match the three blanks among fields 11 to 13 of the expected records: one for
  // QA7SWP and two for QB7SWP.
  EXPECT_EQ(report.dates_left_out, 3u);  // 02/29/2034, 12/31/2126, 13/01/2024
  // Each line of the list starts with the input path as it was opened, hence the calls to
  // import_fixture. The four entries are the malformed rows, three of HD.dat and then one of
  // EN.dat; rows left out for another reason, such as an expired licence, are not listed.
  EXPECT_EQ(read_whole_file(dir / "rejects"),
            import_fixture("uls/HD.dat") +
                ":13: unique system identifier \"9000001X2\" is not a "
                "number\n" +
                import_fixture("uls/HD.dat") + ":14: 39 fields, at least 44 needed\n" +
                import_fixture("uls/HD.dat") +
                ":15: call sign \"Q1LONGX\" does not have a searchable shape\n" +
                import_fixture("uls/EN.dat") +
                ":16: 31 fields where EN rows have 27, 30 (a \"|\" inside a value, which can be "
                "joined back in more than one way)\n");
}

TEST(ImportUls, CountsEveryRowThatIsNotKept) {
  ScratchDir dir;
  UlsImportReport report = run_uls(import_fixture("uls"), dir / "records.txt");
  // Has to stop the test on failure, because the elements 0 to 2 are indexed below.
  ASSERT_EQ(report.files.size(), 3u);
  for (const FileCounts& counts : report.files) {
    std::uint64_t total = 0;
    // Kept rows have a slot in by_reason too, so the sum equals the row count when each row is
    // counted under one reason. For HD.dat that is 8 + 2 + 1 + 0 + 1 + 3 = 15.
    for (std::uint64_t n : counts.by_reason) total += n;
    EXPECT_EQ(total, counts.rows) << counts.name;
  }
  const FileCounts& hd = report.files[0];
  EXPECT_EQ(hd.rows, 15u);
  EXPECT_EQ(hd.count(RowReason::kKept), 8u);
  EXPECT_EQ(hd.count(RowReason::kNotActive), 2u);  // expired QW3XYZ, cancelled QA5DDD
  EXPECT_EQ(hd.count(RowReason::kNotAmateur), 1u);
  // QT0NEN: its licensee row in EN.dat is malformed (a "|" in the street that could as well
  // belong to the city), which is its own reason, not a missing row.
  EXPECT_EQ(hd.count(RowReason::kNoEntityRow), 0u);
  EXPECT_EQ(hd.count(RowReason::kEntityMalformed), 1u);
  EXPECT_EQ(hd.count(RowReason::kMalformed), 3u);
  const FileCounts& en = report.files[2];
  EXPECT_EQ(en.count(RowReason::kNotLicensee), 1u);
  EXPECT_EQ(en.count(RowReason::kNoHeaderRow), 1u);
  EXPECT_EQ(en.count(RowReason::kHeaderMalformed), 2u);
  EXPECT_EQ(report.files[1].count(RowReason::kEntityMalformed), 1u);
  // Taking one character past the first newline keeps the line end in the compared text, so the
  // summary's first line must end right after the malformed count.
  EXPECT_EQ(uls_summary(report).substr(0, uls_summary(report).find('\n') + 1),
            "HD.dat: 15 rows, 8 kept; not active 2, not amateur 1, no entity row 0, licensee row "
            "malformed 1, malformed 3\n");
}

TEST(ImportUls, ReadsLfLineEndsAndNoRejectsList) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "lf");
  for (const char* name : {"HD.dat", "EN.dat", "AM.dat"}) {
    std::string text = read_whole_file(import_fixture(std::string("uls/") + name));
    std::string lf;
    for (char c : text) {
      // Drops each CR wherever it stands, which leaves bare LF line ends.
      if (c != '\r') lf.push_back(c);
    }
    write_whole_file(dir / (std::string("lf/") + name), lf);
  }
  run_uls(dir / "lf", dir / "records.txt");
  EXPECT_EQ(read_whole_file(dir / "records.txt"), kExpectedUlsRecords);
}

TEST(ImportUls, ContinuationLinesJoinTheRecordBefore) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "d");
  write_whole_file(dir / "d/HD.dat", read_whole_file(import_fixture("uls/HD.dat")));
  write_whole_file(dir / "d/AM.dat", read_whole_file(import_fixture("uls/AM.dat")));
  // QA1AAA's street broken over two physical lines.
  std::string en = read_whole_file(import_fixture("uls/EN.dat"));
  std::size_t at = en.find("12 Sample Rd");
  // The 12 is the length of the text replaced. The line break takes the place of the space, so the
  // reader has to put a space back to give 12 SAMPLE RD. Should the fixture lose this street, find
  // returns npos and replace throws, which fails the test.
  en.replace(at, 12, "12 Sample\r\nRd");
  write_whole_file(dir / "d/EN.dat", en);
  run_uls(dir / "d", dir / "records.txt");
  std::string records = read_whole_file(dir / "records.txt");
  EXPECT_EQ(
      records.substr(0, records.find('\n')),
      "QA1AAA|E|TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||FCC HA");
}

TEST(ImportUls, MissingFileIsAnError) {
  ScratchDir dir;
  UlsImportOptions options;
  // The directory exists but is empty, so the failure comes from the absent data files.
  options.input = dir.path();
  options.output = dir / "records.txt";
  options.current_year = 2026;
  UlsImportReport report;
  EXPECT_FALSE(run_uls_import(options, report, stderr));
  // A failed run must not leave an output file that could be taken for a finished one.
  EXPECT_FALSE(std::filesystem::exists(dir / "records.txt"));
}

TEST(ImportUls, ReadsTheZipArchive) {
  if (!zip_support_available()) GTEST_SKIP() << "this build reads no zip archives (no libzip)";
  ScratchDir dir;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"HD.dat", "EN.dat", "AM.dat"}) {
    entries.emplace_back(name, read_whole_file(import_fixture(std::string("uls/") + name)));
  }
  const std::string archive_path = dir / "l_amat.zip";
  // The archive is built in memory from the same three files, and its path is then given as the
  // input in place of a directory.
  write_whole_file(archive_path, testing::stored_zip(entries));
  run_uls(archive_path, dir / "records.txt");
  EXPECT_EQ(read_whole_file(dir / "records.txt"), kExpectedUlsRecords);
}

TEST(ImportIsed, MapsTheFixture) {
  ScratchDir dir;
  IsedImportOptions options;
  options.input = import_fixture("ised/amateur_delim.txt");
  options.output = dir / "records.txt";
  options.rejects = dir / "rejects";
  options.max_malformed_percent = 100;
  IsedImportReport report;
  ASSERT_TRUE(run_ised_import(options, report, stderr));
  // The records have the same fifteen fields as the ULS ones, with fields 10 to 13 empty and the
  // qualifications, or CLUB STATION, in field 14.
  EXPECT_EQ(
      read_whole_file(dir / "records.txt"),
      "QV3AAA|H|TESTPERSON|ALMA||12 SAMPLE RD|TESTVILLE|ON|K1A0B1|||||BASIC WITH HONOURS|"
      "ISED\n"
      "QV7BBB|A|OLDHOLDER|BERT|C|9 FORMER WAY|OLDTOWN|BC|V0V0V0|||||BASIC, MORSE 12 WPM, "
      "ADVANCED|ISED\n"
      "QV2CCC|B|TREVILLE-EXEMPLE|ELODIE||45 RUE FICTIVE|TROIS-RIVIERES|QC|G0G0G0|||||BASIC, "
      "MORSE 5 WPM|ISED\n"
      "QV4CLB|C|SAMPLE VALLEY AMATEUR RADIO CLUB|||1 CLUB HOUSE LN|NEWTOWN|MB|R0R0R1|||||CLUB "
      "STATION|ISED\n"
      "VE3QQQ|B|PREFIXPERSON|PAT||1 PREFIX RD|PREFIXTON|ON||||||BASIC|ISED\n"
      "QX9QQQ|H|POSTALPERSON|SAM||2 POSTAL RD|POSTALTON|AB|T0T0T0|||||BASIC WITH HONOURS|"
      "ISED\n");
  // QY1DDD and QZ9NNN have no province anywhere: counted, not written (the builder needs one).
  EXPECT_EQ(report.counts.rows, 10u);
  // The four reasons checked here account for the ten rows: 6 + 2 + 1 + 1.
  EXPECT_EQ(report.counts.count(RowReason::kKept), 6u);
  EXPECT_EQ(report.counts.count(RowReason::kNoState), 2u);
  EXPECT_EQ(report.counts.count(RowReason::kRepeated), 1u);
  EXPECT_EQ(report.counts.count(RowReason::kMalformed), 1u);
  EXPECT_EQ(report.province_from_call, 1u);
  EXPECT_EQ(report.province_from_postal, 1u);
  EXPECT_EQ(report.postal_code_dropped, 1u);
  // Only the malformed row is listed; the repeated row and the two without a province appear in
  // the counts alone.
  EXPECT_EQ(read_whole_file(dir / "rejects"),
            import_fixture("ised/amateur_delim.txt") + ":11: 4 fields where the header has 18\n");
}

TEST(ImportIsed, QualificationsAndProvinces) {
  IsedQualifications honours_only;
  honours_only.honours = true;
  IsedQualifications basic_morse;
  basic_morse.basic = basic_morse.morse5 = true;
  IsedQualifications advanced;
  advanced.basic = advanced.morse12 = advanced.advanced = true;
  EXPECT_EQ(ised_class_code(honours_only, false), "H");
  EXPECT_EQ(ised_class_code(basic_morse, false), "B");
  EXPECT_EQ(ised_class_code(advanced, false), "A");
  // The same qualifications that gave A give C once the second argument is true, so that flag
  // outranks them; C is also the class of the club station in the fixture.
  EXPECT_EQ(ised_class_code(advanced, true), "C");
  EXPECT_EQ(ised_class_code(IsedQualifications{}, false), "");
  EXPECT_EQ(ised_qualification_text(advanced), "BASIC, MORSE 12 WPM, ADVANCED");
  // The second loop below puts postal codes in call. An empty province means that none can be
  // derived.
  struct Case {
    const char* call;
    const char* province;
  };
  // The digit alone does not decide: VE8AB gives NT while VA8AB gives nothing, and VE1AA and VY1AB
  // differ by prefix.
  for (const Case& c :
       {Case{"VE1AA", "NS"}, Case{"VA3XYZ", "ON"}, Case{"VE8AB", "NT"}, Case{"VA8AB", ""},
        Case{"VE9AB", "NB"}, Case{"VO2AB", "NL"}, Case{"VY0AB", "NU"}, Case{"VY1AB", "YT"},
        Case{"VY2AB", "PE"}, Case{"VE0AB", ""}, Case{"QY1DDD", ""}}) {
    EXPECT_EQ(province_of_call(c.call), c.province) << c.call;
  }
  // The first letter is not always enough: X0A1H0 gives NU and X1A2N4 gives NT. K1A0B, one
  // character short, gives nothing although its start matches K1A0B1.
  for (const Case& c : {Case{"K1A0B1", "ON"}, Case{"H2X1Y4", "QC"}, Case{"X0A1H0", "NU"},
                        Case{"X1A2N4", "NT"}, Case{"D1A1A1", ""}, Case{"K1A0B", ""}}) {
    EXPECT_EQ(province_of_postal_code(c.call), c.province) << c.call;
  }
}

}  // namespace
}  // namespace keldrun::tools
