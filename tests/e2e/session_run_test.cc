// SPDX-License-Identifier: MIT
// The run of one invocation through the built door: command line, counter, state file,
// configuration, host files and catalogue choice, with their failure reports byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "door_fixture.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::run_program;

std::string msg(int n) {
  return std::string("<").append(std::to_string(n)) + ">\n";
}
const std::string kFresh(98, '\0');
const std::string kWelcome = "KELDRUN.EXE Version 0.01\n\n" + msg(2) + msg(3);
const std::string kUsage =
    "\nKELDRUN.EXE Version 0.01 (c) 2026 the KELDRUN authors \n"
    "\nIncorrect usage, please see doc file.\n\n";

std::string catalogue_saying(const std::string& word) {
  std::string text;
  for (int n = 1; n <= 19; ++n) text += "L\r\n";
  text += ";\r\n" + word + "\r\n";
  for (int n = 3; n <= 38; ++n) text += ";\r\n<" + std::to_string(n) + ">\r\n";
  return text;
}

std::string main_menu_state() {
  return kFresh;
}

TEST(SessionRun, UsageTextForTooFewArgumentsEvenWithoutConfiguration) {
  DoorFixture door;
  door.remove("door/KELDRUN.CFG");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"QX1ZZ"}, {"QX1ZZ", "0"}, {"QX1ZZ", "0", "x"}}) {
    auto result = door.run_args(args);
    EXPECT_EQ(result.out, kUsage) << args.size();
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
}

TEST(SessionRun, CounterZeroStartsFreshSessionOverwritingOldState) {
  for (const char* counter : {"0", "x", " +0"}) {
    DoorFixture door;
    door.set_state_bytes(std::string(98, '\x07'));
    auto result = door.run("QX1ZZ", counter);
    EXPECT_EQ(result.out, kWelcome) << counter;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(door.state_bytes(), kFresh);
  }
}

TEST(SessionRun, CounterBoundsAndNegativeCounters) {
  DoorFixture door;
  door.set_state_bytes(main_menu_state());
  auto at_fifty = door.run("QX1ZZ", "50", {"X"});
  EXPECT_EQ(at_fifty.out, msg(28) + msg(3));
  EXPECT_EQ(at_fifty.status, 1);
  auto negative = door.run("QX1ZZ", "-1", {"X"});
  EXPECT_EQ(negative.out, msg(28) + msg(3));
  // 65536 + 1 wraps to 1 in sixteen bits and continues the session.
  EXPECT_EQ(door.run("QX1ZZ", "65537", {"X"}).status, 1);
  door.set_state_bytes(std::string(98, '\x05'));
  auto past = door.run("QX1ZZ", "51", {"X"});
  EXPECT_EQ(past.out, "");
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(door.state_bytes(), std::string(98, '\x05'));
}

TEST(SessionRun, NoTypedWordsGiveTheEmptyLine) {
  DoorFixture door;
  door.set_state_bytes(main_menu_state());
  auto result = door.run("QX1ZZ", "1");
  EXPECT_EQ(result.out, msg(28) + msg(3));
}

TEST(SessionRun, SessionNameNamesTheStateFile) {
  struct {
    const char* session;
    const char* file;
  } cases[] = {{"QX1ZZ-3", "QX1ZZ.3"}, {"A-B-C", "A.B.C"}, {"qx1zz", "qx1zz"}};
  for (const auto& c : cases) {
    DoorFixture door;
    EXPECT_EQ(door.run(c.session, "0").status, 1);
    EXPECT_EQ(door.state_bytes(c.file), kFresh) << c.session;
  }
}

TEST(SessionRun, UnsafeSessionNamesAreRefusedWithoutTouchingAnyFile) {
  for (const char* name :
       {"", "A/B", "..", "-", "--", "A:B", "A\\B", "A\x01", "A\x7F", "\x7F", "../state"}) {
    DoorFixture door;
    std::string shown = name;
    for (char& ch : shown) {
      if (ch == '-') ch = '.';
    }
    for (const char* counter : {"0", "1"}) {
      auto result = door.run(name, counter);
      EXPECT_EQ(result.out, door.path("state/") + shown + " " + msg(29) + msg(27)) << name;
      EXPECT_EQ(result.status, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(door.path("state"))) << name;
    EXPECT_FALSE(door.exists("B"));
  }
}

TEST(SessionRun, StateFileFailures) {
  DoorFixture door;
  const std::string report = door.path("state/QX1ZZ") + " " + msg(29) + msg(27);
  // A later run whose state file is missing.
  auto missing = door.run("QX1ZZ", "1", {"C"});
  EXPECT_EQ(missing.out, report);
  EXPECT_EQ(missing.status, 0);
  // A state file shorter than 98 bytes is damaged: status 2, no output, not written.
  door.set_state_bytes(std::string(97, '\0'));
  auto short_file = door.run("QX1ZZ", "1", {"C"});
  EXPECT_EQ(short_file.out, "");
  EXPECT_EQ(short_file.status, 2);
  EXPECT_EQ(door.state_bytes(), std::string(97, '\0'));
  // A directory where the state file should be: neither read nor replaced.
  door.remove("state/QX1ZZ");
  std::filesystem::create_directory(door.path("state/QX1ZZ"));
  for (const char* counter : {"0", "1"}) {
    auto result = door.run("QX1ZZ", counter, {"C"});
    EXPECT_EQ(result.out, report) << counter;
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_TRUE(std::filesystem::is_directory(door.path("state/QX1ZZ")));
  // The state directory does not exist: no version line, no welcome.
  door.remove("state");
  auto no_dir = door.run("QX1ZZ", "0");
  EXPECT_EQ(no_dir.out, report);
  EXPECT_EQ(no_dir.status, 0);
}

// An answer that cannot be written (standard output on a full device) is a failure: the
// state stays as it was and the run ends with the failure status, 0, so the board ends the
// session instead of waiting for a line the user never got the prompt for.
TEST(SessionRun, UnwritableAnswerStoresNoState) {
  DoorFixture door;
  auto run_to_full = [&door](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {door.door_argv0()};
    argv.insert(argv.end(), args.begin(), args.end());
    int pid = testing::spawn_to_files(KELDRUN_DOOR_PATH, argv, "/dev/full");
    return testing::wait_status(pid);
  };
  // A new session: no state file is made.
  EXPECT_EQ(run_to_full({"QX1ZZ", "0", "-", "0"}), 0);
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
  // A step to another state: the stored state is kept, and no spare or temporary file holds
  // the new one in its place.
  door.start_at(0);
  const std::string before = door.state_bytes();
  EXPECT_EQ(run_to_full({"QX1ZZ", "1", "-", "0", "C"}), 0);
  EXPECT_EQ(door.state_bytes(), before);
  EXPECT_EQ(run_to_full({"QX1ZZ", "1", "-", "0", "?"}), 0);
  EXPECT_EQ(door.state_bytes(), before);
  // Leaving with B, whose status is 2 when the farewell is delivered.
  EXPECT_EQ(run_to_full({"QX1ZZ", "1", "-", "0", "B"}), 0);
  // The same steps with an answer that is written store the state and go on.
  EXPECT_EQ(door.type({"C"}).status, 1);
  EXPECT_NE(door.state_bytes(), before);
}

TEST(SessionRun, StateWriteLeavesNoTemporaryFiles) {
  DoorFixture door;
  door.run("QX1ZZ", "0");
  door.run("QX1ZZ", "1", {"C"});
  door.run("QX1ZZ", "2", {"F"});
  // The state file and its spare, which holds the state before the last one.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(door.path("state"))) {
    names.insert(entry.path().filename());
  }
  EXPECT_EQ(names, (std::set<std::string>{"QX1ZZ", ".QX1ZZ.keldrun-spare"}));
}

TEST(SessionRun, StatePathThatDoesNotFitItsRoomIsNeverCut) {
  DoorFixture door;
  std::string name(79 - door.path("state/").size() + 1, 'Q');
  auto result = door.run(name, "0");
  EXPECT_EQ(result.out, door.path("state/") + name + " " + msg(29) + msg(27));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(door.path("state")));
}

// --- Program configuration --------------------------------------------------------------

TEST(ProgramConfig, MissingConfigurationIsAFixedReport) {
  DoorFixture door;
  door.remove("door/KELDRUN.CFG");
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, "Configuration file  cannot be opened.\n\n");
  EXPECT_EQ(result.status, 0);
}

TEST(ProgramConfig, DotInDirectoryEndsTheNameAndTheFileIsSearchedByName) {
  DoorFixture door;
  std::string config = door.read_file("door/KELDRUN.CFG");
  std::filesystem::create_directories(door.path("v1.0"));
  std::vector<std::string> argv = {door.path("v1.0/KELDRUN.EXE"), "QX1ZZ", "0", "x", "0"};
  // Beside the program under the shortened name: <root>/v1.CFG.
  door.write_file("v1.CFG", config);
  auto beside = run_program(KELDRUN_DOOR_PATH, argv, door.path("v1.0"));
  EXPECT_EQ(beside.out, kWelcome);
  // Otherwise V1.CFG in the working directory, then on PATH (matched without regard to case).
  door.remove("v1.CFG");
  door.write_file("v1.0/V1.cfg", config);
  auto in_working_dir = run_program(KELDRUN_DOOR_PATH, argv, door.path("v1.0"));
  EXPECT_EQ(in_working_dir.out, kWelcome);
  door.remove("v1.0/V1.cfg");
  door.write_file("bin/V1.CFG", config);
  std::string old_path = std::getenv("PATH");
  setenv("PATH", ("/nonexistent:" + door.path("bin")).c_str(), 1);
  auto on_path = run_program(KELDRUN_DOOR_PATH, argv, door.path("v1.0"));
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(on_path.out, kWelcome);
}

TEST(ProgramConfig, ValuesAreTrimmedAndDrivePathsMapped) {
  DoorFixture door;
  setenv("KELDRUN_DRIVE_Q", door.root().c_str(), 1);
  door.write_file("door/KELDRUN.CFG",
                  "; program configuration\r\n\r\n\tQ:\\HOST\\HOST.CFG ; the host's file\r\n"
                  "   # another comment\r\nQ:\\STATE\\\r\nQ:\\DB\\\r\n 25\r\n" +
                      door.path("cat/test.cat") + "\r\n");
  auto result = door.run("QX1ZZ", "0");
  unsetenv("KELDRUN_DRIVE_Q");
  EXPECT_EQ(result.out, kWelcome);
  EXPECT_EQ(door.state_bytes(), kFresh);
}

// A page holds page size - 1 lines, so only 2 to 1000 are accepted, read as written: leading
// blanks and one sign as for every number, digits up to the first non-digit, never the low
// 16 bits. Anything else is reported when the configuration is read, with the file and the
// value as written; nothing is written, at the start of a session or later.
TEST(ProgramConfig, PageSizeFrom2To1000) {
  struct Case {
    const char* value;
    bool accepted;
  } cases[] = {
      {"2", true},        {"1000", true},  {" 20", true},          {"+20", true},
      {"20 lines", true}, {"0", false},    {"1", false},           {"-1", false},
      {"-20", false},     {"1001", false}, {"65538", false},       {"65556", false},
      {"abc", false},     {"- 20", false}, {"99999999999", false}, {"4294967316", false},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    const std::string config = door.path("host/HOST.CFG") + "\r\n" + door.path("state/") + "\r\n" +
                               door.path("db/") + "\r\n" + c.value + "\r\n" +
                               door.path("cat/test.cat") + "\r\n";
    door.write_file("door/KELDRUN.CFG", config);
    auto fresh = door.run("QX1ZZ", "0");
    if (c.accepted) {
      EXPECT_EQ(fresh.out, kWelcome) << c.value;
      EXPECT_EQ(fresh.status, 1) << c.value;
      continue;
    }
    const std::string report = "Configuration file " + door.path("door/KELDRUN.CFG") +
                               ": page size \"" + c.value +
                               "\" is not a number from 2 to 1000.\n\n";
    EXPECT_EQ(fresh.out, report) << c.value;
    EXPECT_EQ(fresh.status, 0) << c.value;
    EXPECT_FALSE(door.exists("state/QX1ZZ")) << c.value;
    door.set_state_bytes(std::string(98, '\x03'));
    auto later = door.run("QX1ZZ", "1", {"A"});
    EXPECT_EQ(later.out, report) << c.value;
    EXPECT_EQ(later.status, 0) << c.value;
    EXPECT_EQ(door.state_bytes(), std::string(98, '\x03')) << c.value;
  }
  // The value as written keeps its leading blanks; a missing fourth value is empty.
  DoorFixture door;
  door.write_file("door/KELDRUN.CFG", door.path("host/HOST.CFG") + "\r\n" + door.path("state/") +
                                          "\r\n" + door.path("db/") + "\r\n  0 ; no lines\r\n");
  EXPECT_EQ(door.run("QX1ZZ", "0").out,
            "Configuration file " + door.path("door/KELDRUN.CFG") +
                ": page size \"  0\" is not a number from 2 to 1000.\n\n");
  door.write_file("door/KELDRUN.CFG", door.path("host/HOST.CFG") + "\r\n" + door.path("state/") +
                                          "\r\n" + door.path("db/") + "\r\n");
  EXPECT_EQ(door.run("QX1ZZ", "0").out, "Configuration file " + door.path("door/KELDRUN.CFG") +
                                            ": page size \"\" is not a number from 2 to 1000.\n\n");
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
}

// A long line is one line: its end is never read as a value of its own, and a comment line
// whose ";" or "#" follows a tab counts for nothing, before the values and in the language
// list alike.
TEST(ProgramConfig, LongLinesAndTabbedCommentsAreOneLineThatHoldsNothing) {
  const std::string comment_100 = "; " + std::string(98, 'c');
  const std::string comment_300 = "# " + std::string(298, 'x');
  struct Case {
    const char* name;
    std::string before_values;  // lines before the first value
    std::string before_list;    // lines between the fourth value and the list
    std::string after_value;    // what follows each value on its line
  } cases[] = {
      {"100-character comment", comment_100 + "\r\n", comment_100 + "\r\n", ""},
      {"300-character comment", comment_300 + "\r\n", comment_300 + "\r\n", ""},
      {"long comments after the values", "", "", "   ; " + std::string(120, 'v')},
      {"comment after a tab", "\t; the door's files\r\n", "\t# the languages\r\n",
       "\t; a tab before the comment"},
      {"comment after tabs and blanks", " \t \t; x\r\n", "\t\t;\r\n", " \t#"},
      {"lone tab", "\t\r\n", "\t\r\n", ""},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    const std::string& long_value_comment = c.after_value;
    door.write_file("door/KELDRUN.CFG",
                    c.before_values + door.path("host/HOST.CFG") + long_value_comment + "\r\n" +
                        door.path("state/") + "\r\n" + door.path("db/") + "\r\n20" +
                        long_value_comment + "\r\n" + c.before_list + door.path("cat/test.cat") +
                        long_value_comment + "\r\n");
    auto result = door.run("QX1ZZ", "0");
    EXPECT_EQ(result.out, kWelcome) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
  }
}

// A value longer than its room is refused as a whole, never cut into two values.
TEST(ProgramConfig, OverlongValueIsOneValue) {
  DoorFixture door;
  const std::string long_path = door.path("host/") + std::string(120, 'h') + "/HOST.CFG";
  door.write_file("door/KELDRUN.CFG", long_path + "\r\n" + door.path("state/") + "\r\n" +
                                          door.path("db/") + "\r\n20\r\n" +
                                          door.path("cat/test.cat") + "\r\n");
  auto result = door.run("QX1ZZ", "0");
  // The host configuration path does not fit its room and is reported as a file that cannot
  // be opened; the catalogue is still the fifth counted line.
  EXPECT_EQ(result.out.substr(0, 3), long_path.substr(0, 3)) << result.out;
  EXPECT_NE(result.out.find(msg(29) + msg(27)), std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
}

TEST(ProgramConfig, UnmappedDriveCannotBeOpened) {
  DoorFixture door;
  unsetenv("KELDRUN_DRIVE_R");
  door.write_file("door/KELDRUN.CFG", "R:\\HOST.CFG\r\n" + door.path("state/") + "\r\n" +
                                          door.path("db/") + "\r\n20\r\n" +
                                          door.path("cat/test.cat") + "\r\n");
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, "R:\\HOST.CFG " + msg(29) + msg(27));
  EXPECT_EQ(result.status, 0);
}

// --- Host configuration and INF.SYS ------------------------------------------------------

// A catalogue whose welcome shows every macro.
std::string macro_catalogue() {
  std::string text;
  for (int n = 1; n <= 19; ++n) text.append("L").append(std::to_string(n)).append("\r\n");
  text += ";\r\n[$c|$I|$U|$V|$O|$$|$C|$i|$W|$\r\njoined]\r\n\r\nafter empty line\r\n";
  for (int n = 3; n <= 38; ++n) text += "#\r\n<" + std::to_string(n) + ">\r\n";
  return text;
}

TEST(HostFiles, MacrosShowHostAndUserValues) {
  DoorFixture door;
  door.write_file("cat/test.cat", macro_catalogue());
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out,
            "KELDRUN.EXE Version 0.01\n\n[Test Host|Tester|QX1ZZ|V-text|O-text|$|||\n|joined]\n"
            "\nafter empty line\n" +
                msg(3));
  // A record past the end of INF.SYS, and a negative record number, leave the user texts empty.
  for (const char* record : {"2", "-1", "999999999"}) {
    auto none = door.run("QX1ZZ", "0", {}, record);
    EXPECT_EQ(none.out,
              "KELDRUN.EXE Version 0.01\n\n[Test Host|||V-text|O-text|$|||\n|joined]\n"
              "\nafter empty line\n" +
                  msg(3))
        << record;
  }
}

TEST(HostFiles, CountedLinesAndUntrimmedHostDirectory) {
  DoorFixture door;
  door.write_file("host/HOST.CFG",
                  "# not counted\r\nalpha\r\n; counted\r\nbeta\r\ngamma\r\nC:\\BBS\\ ;comment\r\n");
  setenv("KELDRUN_DRIVE_C", door.root().c_str(), 1);
  auto result = door.run("QX1ZZ", "0");
  unsetenv("KELDRUN_DRIVE_C");
  // host_dir keeps its trailing blank, so INF.SYS is looked for under "C:\BBS\ INF.SYS".
  EXPECT_EQ(result.out, "C:\\BBS\\ INF.SYS " + msg(29) + msg(27));
  EXPECT_EQ(result.status, 0);
}

// A host line longer than the 254 characters read of it is one counted line.
TEST(HostFiles, LongHostLineCountsOnce) {
  DoorFixture door;
  std::string host;
  for (int n = 1; n <= 12; ++n) {
    switch (n) {
      case 2:
        host += std::string(600, 'z') + "\r\n";
        break;
      case 4:
        host += "Board ; " + std::string(300, 'b') + "\r\n";
        break;
      case 5:
        host += door.path("host/") + "\r\n";
        break;
      default:
        host += "line" + std::to_string(n) + "\r\n";
    }
  }
  door.write_file("host/HOST.CFG", host);
  door.write_file("cat/test.cat", catalogue_saying("[$c]"));
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, "KELDRUN.EXE Version 0.01\n\n[Board ]\n" + msg(3));
  EXPECT_EQ(result.status, 1);
}

// Host line 5 longer than the room of host_dir: the directory is never cut, and the report
// of INF.SYS that cannot be opened shows the line whole.
TEST(HostFiles, OverlongHostDirectoryIsReportedWhole) {
  DoorFixture door;
  const std::string dir = door.path("host/") + std::string(100, 'd') + "/";
  std::string host;
  for (int n = 1; n <= 12; ++n) host += (n == 5 ? dir : "line" + std::to_string(n)) + "\r\n";
  door.write_file("host/HOST.CFG", host);
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, dir + "INF.SYS " + msg(29) + msg(27));
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
}

TEST(HostFiles, MissingHostFilesAreReported) {
  DoorFixture door;
  door.remove("host/INF.SYS");
  EXPECT_EQ(door.run("QX1ZZ", "0").out, door.path("host/INF.SYS") + " " + msg(29) + msg(27));
  door.remove("host/HOST.CFG");
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, door.path("host/HOST.CFG") + " " + msg(29) + msg(27));
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(door.exists("state/QX1ZZ"));
}

// --- Catalogue choice ---------------------------------------------------------------------

TEST(CatalogueChoice, UserLanguagePicksTheListLine) {
  DoorFixture door;
  door.write_file("cat/one.cat", catalogue_saying("one"));
  door.write_file("cat/two.cat", catalogue_saying("two"));
  door.write_file("cat/zero.cat", catalogue_saying("zero"));
  door.write_file("door/KELDRUN.CFG", door.path("host/HOST.CFG") + "\r\n" + door.path("state/") +
                                          "\r\n" + door.path("db/") + "\r\n20\r\n  " +
                                          door.path("cat/zero.cat") + "   ; default\r\n" +
                                          door.path("cat/one.cat") + "\r\n#\r\n" +
                                          door.path("cat/two.cat") + "\r\n");
  struct {
    int language;
    const char* word;
  } cases[] = {{0, "zero"}, {1, "one"}, {2, "two"}, {3, "zero"}, {200, "zero"}};
  for (const auto& c : cases) {
    std::string users(360, '\0');
    std::memcpy(&users[0], "QX1ZZ", 5);
    users[93] = static_cast<char>(c.language);
    door.write_file("host/INF.SYS", users);
    auto result = door.run("QX1ZZ", "0");
    EXPECT_EQ(result.out, "KELDRUN.EXE Version 0.01\n\n" + std::string(c.word) + "\n" + msg(3))
        << c.language;
  }
  // A record that does not exist keeps the default catalogue.
  EXPECT_EQ(door.run("QX1ZZ", "0", {}, "5").out, "KELDRUN.EXE Version 0.01\n\nzero\n" + msg(3));
}

TEST(CatalogueChoice, MissingCatalogueIsAFixedReportWithoutLineEnd) {
  DoorFixture door;
  door.remove("cat/test.cat");
  auto result = door.run("QX1ZZ", "0");
  EXPECT_EQ(result.out, "Cannot open " + door.path("cat/test.cat"));
  EXPECT_EQ(result.status, 0);
  // Fewer than five counted lines name no catalogue.
  door.write_file("door/KELDRUN.CFG", "a\r\nb\r\nc\r\n20\r\n");
  EXPECT_EQ(door.run("QX1ZZ", "0").out, "Cannot open ");
}

}  // namespace
}  // namespace keldrun
