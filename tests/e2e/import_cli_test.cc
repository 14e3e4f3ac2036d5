// SPDX-License-Identifier: MIT
// End-to-end tests of keldrun-admin import-uls and import-ised: usage, errors, and the whole
// way from the synthetic US dump through build and check to look-ups in the door.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun::testing {
namespace {

std::string fixture(const std::string& relative) {
  return std::string(KELDRUN_SOURCE_DIR) + "/tests/data/import/" + relative;
}

TEST(ImportCli, HelpAndBadUsage) {
  DoorFixture door;
  for (const char* command : {"import-uls", "import-ised"}) {
    RunResult help = door.admin({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: keldrun-admin ") + command, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{command},
                                                 {command, "only-one"},
                                                 {command, "a", "b", "c"},
                                                 {command, "--bogus", "a", "b"},
                                                 {command, "--rejects"}}) {
      RunResult bad = door.admin(args);
      EXPECT_EQ(bad.status, 2) << command << " " << args.size();
      EXPECT_EQ(bad.out, "");
      EXPECT_NE(bad.err.find("usage:"), std::string::npos);
    }
  }
  EXPECT_EQ(door.admin({"import-uls", "--year", "26", "a", "b"}).status, 2);
}

TEST(ImportCli, ErrorsNameTheFileAndLine) {
  DoorFixture door;
  RunResult missing = door.admin({"import-uls", door.path("nothing-here"), door.path("out")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(door.path("nothing-here")), std::string::npos) << missing.err;
  EXPECT_FALSE(door.exists("out"));

  door.write_file("empty/HD.dat", "");
  RunResult no_en = door.admin({"import-uls", door.path("empty"), door.path("out")});
  EXPECT_EQ(no_en.status, 1);
  EXPECT_NE(no_en.err.find("AM.dat"), std::string::npos) << no_en.err;
  EXPECT_FALSE(door.exists("out"));

  door.write_file("bad.txt", "callsign;first_name;surname\r\nQV3AAA;A;B\r\n");
  RunResult header = door.admin({"import-ised", door.path("bad.txt"), door.path("out")});
  EXPECT_EQ(header.status, 1);
  EXPECT_EQ(header.err, "keldrun-admin import-ised: " + door.path("bad.txt") +
                            ":1: the header line has no column address_line\n");
}

TEST(ImportCli, UlsSummaryAndRejects) {
  DoorFixture door;
  RunResult run = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100", "--rejects",
                              door.path("rejects"), fixture("uls"), door.path("records.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "HD.dat: 15 rows, 8 kept; not active 2, not amateur 1, no entity row 0, licensee "
            "row malformed 1, malformed 3\n"
            "AM.dat: 11 rows, 8 kept; not active 2, not amateur 0, no entity row 0, licensee "
            "row malformed 1, malformed 0\n"
            "EN.dat: 16 rows, 8 kept; not active 2, not amateur 1, no entity row 0, no header row "
            "1, header row malformed 2, not the licensee 1, malformed 1\n"
            "records written: 8\n"
            "cross-references written: 2; none for a previous call that is active 2, not a "
            "searchable call sign 0, claimed by a later grant 0\n"
            "dates left out (invalid, or outside the hundred years the door prints): 3\n");
  EXPECT_EQ(run.err, "");  // no progress bar when standard error is not a terminal
  EXPECT_NE(door.read_file("rejects").find("EN.dat:16: 31 fields"), std::string::npos);
}

// The fields of the records-file line whose field 0 is `call`.
std::vector<std::string> record_fields(const std::string& records, const std::string& call) {
  size_t start = 0;
  while (start < records.size()) {
    size_t end = records.find('\n', start);
    if (end == std::string::npos) end = records.size();
    std::string line = records.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> fields;
    for (size_t at = 0; at <= line.size();) {
      size_t bar = std::min(line.find('|', at), line.size());
      fields.push_back(line.substr(at, bar - at));
      at = bar + 1;
    }
    if (!fields.empty() && fields[0] == call) return fields;
  }
  return {};
}

// The words a user types for `text`.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    size_t blank = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// One step of a session: the words typed, the door's output.
// A first HD.dat row with a "|" inside a value is one malformed row: every good row after it
// is judged against the record type's own layouts and kept, exactly as without that row.
TEST(ImportCli, StrayBarInTheFirstRowKeepsEveryGoodRow) {
  DoorFixture door;
  for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) {
    std::ifstream in(fixture("uls/") + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    door.write_file(std::string("dump/") + name, bytes.str());
  }
  std::string stray = "HD|900000999|0099000999||QZ9ZZ|A|HA|01/02/2021|01/02/2031|A|B";
  for (int n = 11; n < 60; ++n) stray += "|";
  door.write_file("dump/HD.dat", stray + "\r\n" + door.read_file("dump/HD.dat"));
  RunResult plain = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100",
                                fixture("uls"), door.path("plain.txt")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult run = door.admin({"import-uls", "--year", "2026", "--max-malformed", "100", "--rejects",
                              door.path("rejects"), door.path("dump"), door.path("records.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(door.read_file("records.txt"), door.read_file("plain.txt"));
  EXPECT_NE(run.out.find("HD.dat: 16 rows, 8 kept;"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("records written: 8\n"), std::string::npos) << run.out;
  EXPECT_NE(door.read_file("rejects").find("HD.dat:1: 60 fields where HD rows have 50, 51, 55, 59"),
            std::string::npos)
      << door.read_file("rejects");
}

// More malformed rows than --max-malformed allows (1% by default) fail the import and leave
// the output as it was, so that a job running build after it stops there.
TEST(ImportCli, TooManyMalformedRowsFailTheImport) {
  DoorFixture door;
  door.write_file("records.txt", "kept\n");
  RunResult run = door.admin({"import-uls", "--year", "2026", "--rejects", door.path("rejects"),
                              fixture("uls"), door.path("records.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("HD.dat: 3 of 15 rows malformed, more than 1%"), std::string::npos)
      << run.err;
  EXPECT_EQ(door.read_file("records.txt"), "kept\n");
  // The rejects list of the failed import is written all the same: it says what to mend.
  EXPECT_NE(door.read_file("rejects").find("HD.dat:14: 39 fields, at least 44 needed"),
            std::string::npos)
      << door.read_file("rejects");
  RunResult ised = door.admin({"import-ised", "--max-malformed", "0",
                               fixture("ised/amateur_delim.txt"), door.path("records.txt")});
  EXPECT_EQ(ised.status, 1);
  EXPECT_EQ(door.read_file("records.txt"), "kept\n");
}

std::string type(const DoorFixture& door, const std::vector<std::string>& words) {
  return door.type(words).out;
}

TEST(ImportCli, ImportedLicencesAreFoundInTheDoor) {
  DoorFixture door;
  ASSERT_EQ(door.admin({"import-uls", "--year", "2026", "--max-malformed", "100", fixture("uls"),
                        door.path("us.txt")})
                .status,
            0);
  RunResult ised = door.admin({"import-ised", "--max-malformed", "100",
                               fixture("ised/amateur_delim.txt"), door.path("ca.txt")});
  ASSERT_EQ(ised.status, 0) << ised.err;
  RunResult build = door.build_directory(door.read_file("us.txt") + door.read_file("ca.txt"));
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  RunResult check = door.admin({"check", door.path("db")});
  ASSERT_EQ(check.status, 0) << check.out << check.err;

  struct Licence {
    const char* call;
    const char* last;
    const char* zip;
    const char* state;
    const char* city;
  };
  const Licence licences[] = {
      {"QA1AAA", "TESTPERSON", "06111", "CT", "TESTVILLE"},
      {"QN2BB", "O'EXAMPLE", "97401", "OR", "SAMPLETON"},
      {"QW3XYZ", "NEWHOLDER", "19998", "PA", "NEWTOWN"},
      {"QK4CLB", "SAMPLE TOWN RADIO CLUB", "30999", "GA", "TESTVILLE"},
      {"QN6EE", "FICTIVE", "75999", "TX", "PLACEHOLDER"},
      {"QA7SWP", "SWAPPER JR", "05401", "VT", "MONTREAL"},
      {"QV3AAA", "TESTPERSON", "K1A 0B1", "ON", "TESTVILLE"},
      {"QV2CCC", "TREVILLE-EXEMPLE", "G0G 0G0", "QC", "TROIS-RIVIERES"},
  };
  door.run("QX1ZZ", "0");
  for (const Licence& licence : licences) {
    SCOPED_TRACE(licence.call);
    type(door, {"C"});
    std::string shown = type(door, {licence.call});
    EXPECT_NE(shown.find(std::string("\n") + licence.call + " "), std::string::npos) << shown;
    EXPECT_NE(shown.find(licence.last), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(licence.city) + ", " + licence.state), std::string::npos);

    type(door, {"F"});
    type(door, {"Z"});
    std::string by_zip = type(door, {licence.zip});
    EXPECT_NE(by_zip.find(licence.call), std::string::npos) << by_zip;

    type(door, {"S"});
    type(door, {licence.state});
    std::string by_city = type(door, {licence.city});
    EXPECT_NE(by_city.find(licence.call), std::string::npos) << by_city;

    // By name: last name, then the first name and initial the importer stored for the call.
    std::vector<std::string> fields = record_fields(door.read_file("records.txt"), licence.call);
    ASSERT_GE(fields.size(), 5u);
    type(door, {"N"});
    std::string last_name = licence.last;
    // The whole last name: a shorter prefix may stop at a shorter name's group first.
    EXPECT_EQ(type(door, words_of(last_name)), "<11>\n");
    std::string by_name = fields[3].empty() ? type(door, {}) : type(door, words_of(fields[3]));
    if (by_name == "<15>\n") {
      by_name = fields[4].empty() ? type(door, {}) : type(door, {fields[4]});
    }
    EXPECT_NE(by_name.find(std::string("\n") + licence.call + " "), std::string::npos) << by_name;
    type(door, {"M"});
    door.run("QX1ZZ", "0");
  }

  // The expired previous holder of QW3XYZ is not in the directory; a previous call that is not
  // active leads to the new one.
  type(door, {"C"});
  EXPECT_EQ(type(door, {"QW3XYZ"}).find("OLDHOLDER"), std::string::npos);
  std::string followed = type(door, {"QB2CCC"});
  EXPECT_NE(followed.find("<31>"), std::string::npos) << followed;
  EXPECT_NE(followed.find("\nQN2BB "), std::string::npos) << followed;
  std::string swapped = type(door, {"QB7SWP"});
  EXPECT_EQ(swapped.find("<31>"), std::string::npos) << swapped;
  EXPECT_NE(swapped.find("SWAPPER"), std::string::npos) << swapped;
}

}  // namespace
}  // namespace keldrun::testing
