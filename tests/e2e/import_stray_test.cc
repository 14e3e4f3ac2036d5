// SPDX-License-Identifier: MIT
// Rows with a stray separator inside a value: kept when exactly one way of joining their
// free-text fields back gives a valid row of a published layout (counted as repaired and
// listed as such), refused otherwise; a licence whose licensee row is refused is counted for
// that. One repaired and one refused row in each of HD.dat, EN.dat, AM.dat and the Canadian
// list, all invented.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

std::string joined(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (n > 0) line += separator;
    line += fields[n];
  }
  return line + "\r\n";
}

// Rows of the current layouts (59, 30 and 18 fields) with the positions the importer reads.
std::vector<std::string> hd_row(const std::string& usi, const std::string& call) {
  std::vector<std::string> f(59);
  f[0] = "HD", f[1] = usi, f[2] = "00" + usi, f[4] = call, f[5] = "A", f[6] = "HA";
  f[7] = "03/15/2021", f[8] = "03/15/2031", f[42] = "03/15/2021", f[43] = "03/16/2021";
  f[30] = "Gale", f[32] = "Sample", f[34] = "MANAGER";
  return f;
}
std::vector<std::string> en_row(const std::string& usi, const std::string& call,
                                const std::string& last) {
  std::vector<std::string> f(30);
  f[0] = "EN", f[1] = usi, f[2] = "00" + usi, f[4] = call, f[5] = "L", f[6] = "L" + usi.substr(1);
  f[7] = last + ", Alma B", f[8] = "Alma", f[9] = "B", f[10] = last;
  f[15] = "12 Sample Rd", f[16] = "Testville", f[17] = "CT", f[18] = "06111";
  f[21] = "000", f[22] = "0" + usi, f[23] = "I";
  return f;
}
std::vector<std::string> am_row(const std::string& usi, const std::string& call) {
  std::vector<std::string> f(18);
  f[0] = "AM", f[1] = usi, f[2] = "00" + usi, f[4] = call, f[5] = "E", f[6] = "D", f[7] = "1";
  return f;
}

// Five licences: one plain, and one for each stray "|" case.
//   900000301 QA1HDR  HD: "|" in the certifier's title (field 35)          repaired
//   900000302 QA1HDX  HD: "|" in the grant date (not free text)            refused
//   900000303 QA1ENR  EN: "|" in the street, a city too long to take it    repaired
//   900000304 QA1ENX  EN: "|" in the street, a city that could take it     refused
//   900000305 QK4AMR  AM: a club, "|" in the trustee's name                repaired
//   900000306 QA1AMX  AM: "|" in the previous call sign                    refused
class StrayDump : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string hd, en, am;
    const std::vector<std::pair<std::string, std::string>> licences = {
        {"900000300", "QA1AAA"}, {"900000301", "QA1HDR"}, {"900000302", "QA1HDX"},
        {"900000303", "QA1ENR"}, {"900000304", "QA1ENX"}, {"900000305", "QK4AMR"},
        {"900000306", "QA1AMX"}};
    for (const auto& [usi, call] : licences) {
      std::vector<std::string> h = hd_row(usi, call);
      std::vector<std::string> e = en_row(usi, call, "Testperson");
      std::vector<std::string> a = am_row(usi, call);
      if (call == "QA1HDR") h[34] = "MANAGER | TRUSTEE";
      if (call == "QA1HDX") h[7] = "03/15|2021";
      if (call == "QA1ENR") e[15] = "12 Sample Rd | Apt 4", e[16] = "Testville Heights";
      if (call == "QA1ENX") e[15] = "1111 Hwy 75 | PO Box 428", e[16] = "Pipetown";
      if (call == "QK4AMR") {
        e[7] = "Sample Radio Club", e[8] = e[9] = e[10] = "", e[23] = "B";
        a[5] = "", a[8] = "QA1AAA", a[17] = "Alma B | Testperson";
      }
      if (call == "QA1AMX") a[15] = "QB2|CCC";
      hd += joined(h, '|');
      en += joined(e, '|');
      am += joined(a, '|');
    }
    door_.write_file("uls/HD.dat", hd);
    door_.write_file("uls/EN.dat", en);
    door_.write_file("uls/AM.dat", am);
  }

  DoorFixture door_;
};

TEST_F(StrayDump, OneWayToJoinIsRepairedAnyOtherIsRefused) {
  RunResult run =
      door_.admin({"import-uls", "--year", "2026", "--max-malformed", "100", "--rejects",
                   door_.path("rejects.txt"), door_.path("uls"), door_.path("records.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("records written")),
            "HD.dat: 7 rows, 5 kept; not active 0, not amateur 0, no entity row 0, licensee row "
            "malformed 1, malformed 1; repaired 1\n"
            "AM.dat: 7 rows, 4 kept; not active 0, not amateur 0, no entity row 0, header row "
            "malformed 1, licensee row malformed 1, malformed 1; repaired 1\n"
            "EN.dat: 7 rows, 5 kept; not active 0, not amateur 0, no entity row 0, header row "
            "malformed 1, malformed 1; repaired 1\n");
  const std::string hd = door_.path("uls/HD.dat"), en = door_.path("uls/EN.dat"),
                    am = door_.path("uls/AM.dat");
  EXPECT_EQ(door_.read_file("rejects.txt"),
            hd + ":2: repaired: 60 fields; the \"|\" in field 35 taken as part of its value\n" +
                hd + ":3: 60 fields where HD rows have 50, 51, 55, 59 (a \"|\" inside a value?)\n" +
                am + ":6: repaired: 19 fields; the \"|\" in field 18 taken as part of its value\n" +
                am + ":7: 19 fields where AM rows have 18 (a \"|\" inside a value?)\n" + en +
                ":4: repaired: 31 fields; the \"|\" in field 16 taken as part of its value\n" + en +
                ":5: 31 fields where EN rows have 27, 30 (a \"|\" inside a value, which can be "
                "joined back in more than one way)\n");
  std::string records = door_.read_file("records.txt");
  for (const char* line : {
           "QA1AAA|E|TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||FCC "
           "HA\n",
           "QA1HDR|E|TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||FCC "
           "HA\n",
           "QA1ENR|E|TESTPERSON|ALMA|B|12 SAMPLE RD APT 4|TESTVILLE HEIGHTS|CT|06111||21074|31074|"
           "21075||FCC HA\n",
           "QK4AMR|C|SAMPLE RADIO CLUB|||12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075|"
           "TRUSTEE QA1AAA|FCC HA\n",
           "QA1AMX||TESTPERSON|ALMA|B|12 SAMPLE RD|TESTVILLE|CT|06111||21074|31074|21075||FCC HA\n",
       }) {
    EXPECT_NE(records.find(line), std::string::npos) << line << records;
  }
  EXPECT_EQ(records.find("QA1HDX"), std::string::npos) << records;
  EXPECT_EQ(records.find("QA1ENX"), std::string::npos) << records;
}

// A failed import names its first malformed rows; update writes both rejects lists beside
// the directory, with the repaired rows in them.
TEST_F(StrayDump, UpdateKeepsTheRejectsListsBesideTheDirectory) {
  door_.write_file("ca.txt",
                   "callsign;first_name;surname;address_line;city;prov_cd;postal_code;qual_a;qual_"
                   "b;qual_c;qual_d;qual_e;club_name;club_name_2;club_address;club_city;club_prov_"
                   "cd;club_postal_code\r\n"
                   // A club whose city holds a ";", with blank columns around it: one way.
                   "QV4CLB;Cora;Newholder;300 FRESH AVE;NEWTOWN;MB;R0R0R0;A;;;D;;Sample Club;;;"
                   "Trois;Rivieres;QC;G0G0G0\r\n"
                   // A person whose street holds a ";": it could be any of four columns'.
                   "QV3SEM;Alma;Testperson;12 SAMPLE RD; APT 4;TESTVILLE;ON;K1A0B1;;;;;E;;;;;;\r\n"
                   "QV3AAA;Alma;Testperson;12 SAMPLE RD;TESTVILLE;ON;K1A0B1;;;;;E;;;;;;\r\n");
  RunResult failed =
      door_.admin({"update", "--year", "2026", "--max-malformed", "ised=100", "--uls",
                   door_.path("uls"), "--ised", door_.path("ca.txt"), door_.path("db")});
  EXPECT_EQ(failed.status, 1);
  const std::string hd = door_.path("uls/HD.dat");
  EXPECT_NE(failed.err.find("keldrun-admin import-uls: first malformed rows:\n  " + hd +
                            ":3: 60 fields where HD rows have 50, 51, 55, 59"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("keldrun-admin update: the US dump's rejects list: " +
                            door_.path("db.keldrun-rejects-uls.txt") + "\n"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(door_.read_file("db.keldrun-rejects-uls.txt").find(hd + ":2: repaired: "),
            std::string::npos);

  RunResult run = door_.admin({"update", "--year", "2026", "--max-malformed", "50",
                               "--max-malformed", "uls=100", "--uls", door_.path("uls"), "--ised",
                               door_.path("ca.txt"), door_.path("db")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ca.txt: 3 rows, 2 kept; no state 0, malformed 1; repaired 1\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("rejects: US dump " + door_.path("db.keldrun-rejects-uls.txt") +
                         " (6 rows)\nrejects: Canadian list " +
                         door_.path("db.keldrun-rejects-ised.txt") + " (2 rows)\n"),
            std::string::npos)
      << run.out;
  const std::string ca = door_.path("ca.txt");
  EXPECT_EQ(door_.read_file("db.keldrun-rejects-ised.txt"),
            ca + ":2: repaired: 19 fields; the \";\" in club_city taken as part of its value\n" +
                ca +
                ":3: 19 fields where the header has 18 (a \";\" inside a value, which can be "
                "joined back in more than one way)\n");
  std::string live = door_.read_file("db/tarvo1.dat");
  EXPECT_NE(live.find("QV4CLB|C|SAMPLE CLUB||||TROIS;RIVIERES|QC|G0G0G0|"), std::string::npos)
      << live;
}

}  // namespace
}  // namespace keldrun
