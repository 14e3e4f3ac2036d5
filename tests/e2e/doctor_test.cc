// SPDX-License-Identifier: MIT
// keldrun-admin doctor on installations made here: a sound one passes with every part found,
// and each planted fault is reported as a problem with a non-zero exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

// Gives each test its own sound installation to examine or damage. gtest constructs a new fixture
// object for every test, so a file removed or a mode changed by one test never reaches another.
class Doctor : public ::testing::Test {
 protected:
  // The symbolic link gives the door program a path inside the fixture. Doctor derives the
  // configuration's name from the program path it is handed, so the real path would make it look
  // beside the built program instead. If the build of the database fails here, the ASSERT keeps
  // the test body from running.
  void SetUp() override {
    std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.door_argv0());
    ASSERT_EQ(door.build_directory("W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111||||||\n"
                                   "K2XYZ|E|DOE|JOHN|Q|9 ELM ST|ALBANY|NY|12201||||||\n")
                  .status,
              0);
  }

  RunResult doctor() const { return door.admin({"doctor", door.door_argv0()}); }

  // How doctor calls a state directory it could write in: the superuser is stopped by no
  // permission, so for it doctor says only that the directory has write permission.
  static std::string writable_state_directory() {
    // This asks for the user of the test process, which the doctor started by doctor() inherits.
    // It does not describe a doctor started under another user, as doctor_as_board does below.
    return geteuid() == 0 ? "a directory with write permission"
                          : "a directory the door can write in";
  }

  // The doctor's output has `line` as one of its lines.
  static bool has_line(const RunResult& run, const std::string& line) {
    // The newline put in front lets the first line of the output match like the others, and the
    // newlines on both sides rule out partial matches. In the output "ok: ab\n" the line "ok: ab"
    // is found, but neither "ok: a" nor "b" is.
    return ("\n" + run.out).find("\n" + line + "\n") != std::string::npos;
  }
  // Only the start of the line is anchored, so an expectation may leave off a tail. For example
  // "value 4, page size: \"1\"" matches whatever explanation follows the quoted value.
  static bool has_problem(const RunResult& run, const std::string& start) {
    return ("\n" + run.out).find("\nproblem: " + start) != std::string::npos;
  }

  DoorFixture door;
};

// Whole lines are compared here, so the wording and the values shown are both pinned: a change to
// a doctor message or to the fixture's settings has to be carried over to this test.
TEST_F(Doctor, SoundInstallationPasses) {
  RunResult run = doctor();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(
      has_line(run, "ok: configuration: " + door.path("door/KELDRUN.CFG") + ", beside the program"))
      << run.out;
  EXPECT_TRUE(has_line(run, "ok: value 4, page size: 20 lines")) << run.out;
  EXPECT_TRUE(has_line(run, "ok: host configuration line 4, board name ($c): \"Test Host\""))
      << run.out;
  EXPECT_TRUE(has_line(run, "ok: INF.SYS: " + door.path("host/INF.SYS") + ": 2 user records"))
      << run.out;
  EXPECT_TRUE(has_line(run, "ok: value 5, default catalogue: " + door.path("cat/test.cat") +
                                ": labels 1 to 19 and messages 2 to 39 present, macros known"))
      << run.out;
  // The expected lines depend on who runs the tests, because a successful write by the superuser
  // proves nothing about other users.
  if (geteuid() == 0) {
    // The superuser may write anywhere: the permissions are shown, and a note says so.
    EXPECT_TRUE(has_line(run, "ok: value 2, state directory: " + door.path("state/") +
                                  ", a directory with write permission"))
        << run.out;
    EXPECT_TRUE(has_line(run,
                         "note: value 2, state directory: doctor runs as the superuser, "
                         "who may write where the board's user cannot: run it as the "
                         "board's user to see whether the door can store its state files"))
        << run.out;
  } else {
    EXPECT_TRUE(has_line(run, "ok: value 2, state directory: " + door.path("state/") +
                                  ", a directory the door can write in"))
        << run.out;
  }
  EXPECT_TRUE(has_line(run, "ok: databases: check found no problems")) << run.out;
  EXPECT_TRUE(has_line(run, "doctor: no problems")) << run.out;
  // Searched for anywhere in the output, not just at the start of a line, so this is stricter than
  // negating has_problem.
  EXPECT_EQ(run.out.find("problem: "), std::string::npos) << run.out;
  // The probe file that showed the state directory writable is gone again.
  EXPECT_TRUE(std::filesystem::is_empty(door.path("state")));
}

// Doctor has to resolve DOS paths by the door's rules. The values below are in upper case while
// the fixture's directories are in lower case, so both the drive mapping and the search without
// regard to case are needed for a pass.
TEST_F(Doctor, DriveLettersAndCaseAsTheDoorMapsThem) {
  // A configuration in lower case is found as KELDRUN.CFG; DOS paths through a drive letter.
  door.remove("door/KELDRUN.CFG");
  std::string root = door.root();
  std::string dos;
  // The values stand in the order the configuration numbers them: host configuration, state
  // directory, database directory, page size and catalogue. Swapping two of them would change
  // their meaning.
  for (std::string line :
       {"K:\\HOST\\HOST.CFG", "K:\\STATE\\", "K:\\DB\\", "20", "K:\\CAT\\TEST.CAT"}) {
    dos += line + "\r\n";
  }
  door.write_file("door/keldrun.cfg", dos);
  // The variable is set in the test's own environment, from which the doctor process inherits it.
  // It is removed right after the run, both for the second run below and to keep it out of later
  // tests in this process.
  setenv("KELDRUN_DRIVE_K", root.c_str(), 1);
  RunResult run = doctor();
  unsetenv("KELDRUN_DRIVE_K");
  EXPECT_EQ(run.status, 0) << run.out;
  // The name looked for comes first and the file actually found follows in parentheses, which
  // shows that the match was made without regard to case.
  EXPECT_TRUE(has_line(run, "ok: configuration: " + door.path("door/KELDRUN.CFG") + " (" +
                                door.path("door/keldrun.cfg") + "), beside the program"))
      << run.out;
  EXPECT_TRUE(has_line(run, "ok: value 2, state directory: K:\\STATE\\ (" + root + "/state/), " +
                                writable_state_directory()))
      << run.out;
  EXPECT_TRUE(has_line(
      run, "ok: value 1, host configuration: K:\\HOST\\HOST.CFG (" + root + "/host/HOST.CFG)"))
      << run.out;
  // Without the drive variable nothing of it can be found.
  run = doctor();
  // The configuration itself is still found, since its place follows from the program path and not
  // from a drive letter. The failures come from the values inside it.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(has_problem(run, "host configuration: K:\\HOST\\HOST.CFG cannot be opened"))
      << run.out;
  EXPECT_TRUE(has_problem(run, "value 2, state directory: K:\\STATE\\ is not a directory"))
      << run.out;
}

// Driven by a table: each fault is planted alone in a new installation and must yield exactly one
// problem. A new entry therefore needs a fault that sets off no second report.
TEST_F(Doctor, EachPlantedFaultIsFound) {
  struct Fault {
    const char* name;
    // Called once the installation is complete, database included, so it can remove or alter
    // anything in it.
    std::function<void(const DoorFixture&)> plant;
    // Paths in this text are spelled with the root of the fixture member `door`; the loop below
    // rewrites them for the installation under test.
    std::string problem;  // the start of the problem line after "problem: "
  };
  const Fault faults[] = {
      {"missing configuration", [](const DoorFixture& d) { d.remove("door/KELDRUN.CFG"); },
       "configuration: not found: the door looks for " + door.path("door/KELDRUN.CFG") +
           " (the program path up to its first \".\", then \".CFG\"), then for KELDRUN.CFG in "
           "the working directory "},
      {"misnamed configuration",
       [](const DoorFixture& d) {
         // The copy has to come before the removal, as its contents are read from the file that is
         // then removed.
         d.write_file("door/KELDRUN.CONF", d.read_file("door/KELDRUN.CFG"));
         d.remove("door/KELDRUN.CFG");
       },
       "configuration: not found"},
      {"page size 0", [](const DoorFixture& d) { d.write_program_config(0); },
       "value 4, page size: \"0\" is not a number from 2 to 1000"},
      {"page size 1001", [](const DoorFixture& d) { d.write_program_config(1001); },
       "value 4, page size: \"1001\" is not a number from 2 to 1000"},
      {"page size 65538, whose low 16 bits are 2",
       [](const DoorFixture& d) { d.write_program_config(65538); },
       "value 4, page size: \"65538\" is not a number from 2 to 1000"},
      {"page size 1", [](const DoorFixture& d) { d.write_program_config(1); },
       "value 4, page size: \"1\""},
      {"missing catalogue message",
       [](const DoorFixture& d) {
         // The cut falls just before the ";" that ends block 30, so that block stays as the last
         // one without its terminator. Doctor still counts 30 blocks and reports 31 to 39 as
         // missing.
         std::string text = testing::numbered_catalogue();
         d.write_file("cat/test.cat", text.substr(0, text.find(";\r\n<31>")));
       },
       "value 5, default catalogue: " + door.path("cat/test.cat") +
           ": 30 blocks, so messages 31 to 39 are missing"},
      {"unknown macro",
       [](const DoorFixture& d) {
         std::string text = testing::numbered_catalogue();
         // Only the three characters of the marker are replaced and no line is added, so the line
         // number in the expected problem is that of the marker in the unchanged catalogue.
         text.replace(text.find("<7>"), 3, "<7 $Z>");
         d.write_file("cat/test.cat", text);
       },
       "value 5, default catalogue: " + door.path("cat/test.cat") + ": line 32: unknown macro $Z"},
      {"missing catalogue", [](const DoorFixture& d) { d.remove("cat/test.cat"); },
       "value 5, default catalogue: " + door.path("cat/test.cat") + " cannot be opened"},
      {"missing state directory",
       [](const DoorFixture& d) { std::filesystem::remove_all(d.path("state")); },
       "value 2, state directory: " + door.path("state/") + " is not a directory"},
      {"unwritable state directory",
       [](const DoorFixture& d) {
         // /proc takes no new files, not even from root.
         d.write_file("door/KELDRUN.CFG", d.path("host/HOST.CFG") + "\r\n/proc/\r\n" +
                                              d.path("db/") + "\r\n20\r\n" +
                                              d.path("cat/test.cat") + "\r\n");
       },
       "value 2, state directory: /proc/ "},
      {"damaged database",
       [](const DoorFixture& d) {
         std::string text = d.read_file("db/tarvo2.dat");
         // Dropping two characters and adding a newline makes the file one byte shorter while it
         // still ends in a newline: "abc\n" would become "ab\n". The damage is thus in the
         // contents, not in a missing line end.
         d.write_file("db/tarvo2.dat", text.substr(0, text.size() - 2) + "\n");
       },
       "databases: check found problems"},
      {"missing database directory",
       [](const DoorFixture& d) { std::filesystem::remove_all(d.path("db")); },
       "value 3, database directory: " + door.path("db/") + " is not a directory; build it with " +
           "'keldrun-admin build RECORDS " + door.path("db") + "' (or 'keldrun-admin update')"},
      {"missing index", [](const DoorFixture& d) { d.remove("db/tarvo3x.dat"); },
       "databases: check found problems"},
      {"missing INF.SYS", [](const DoorFixture& d) { d.remove("host/INF.SYS"); },
       "INF.SYS: " + door.path("host/INF.SYS") + " cannot be opened"},
      {"configuration line longer than the door reads",
       [](const DoorFixture& d) { d.write_program_config(20, "; " + std::string(298, 'c')); },
       "configuration: " + door.path("door/KELDRUN.CFG") +
           " line 6 is 300 characters long; the door reads 255 characters of a line and skips "
           "the rest of it"},
      {"host line longer than the door reads",
       [](const DoorFixture& d) {
         std::string host = d.read_file("host/HOST.CFG");
         d.write_file("host/HOST.CFG", std::string(400, 'h') + host.substr(host.find("\r\n")));
       },
       "host configuration: " + door.path("host/HOST.CFG") +
           " line 1 is 400 characters long; the door reads 254 characters of a line and skips "
           "the rest of it"},
      {"short host configuration",
       [](const DoorFixture& d) { d.write_file("host/HOST.CFG", "1\r\n2\r\n3\r\nBoard\r\n"); },
       "host configuration: " + door.path("host/HOST.CFG") +
           " has 4 counted lines (lines starting with \"#\" are not counted); the door reads "
           "lines 4, 5, 11 and 12"},
  };
  for (const Fault& fault : faults) {
    // The member `door` stays undamaged throughout; faults go into this second installation, which
    // needs the same link and database that SetUp makes.
    DoorFixture fresh;
    std::filesystem::create_symlink(KELDRUN_DOOR_PATH, fresh.door_argv0());
    ASSERT_EQ(
        fresh.build_directory("W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111||||||\n").status,
        0);
    fault.plant(fresh);
    RunResult run = fresh.admin({"doctor", fresh.door_argv0()});
    std::string expected = fault.problem;
    // The expectations were written for the first fixture's root.
    for (std::size_t at = expected.find(door.root()); at != std::string::npos;
         at = expected.find(door.root(), at)) {
      // Every occurrence is rewritten, not just the first: the text for a missing database
      // directory holds the path twice, once as the value and once in the suggested build command.
      expected.replace(at, door.root().size(), fresh.root());
    }
    EXPECT_EQ(run.status, 1) << fault.name << "\n" << run.out;
    EXPECT_TRUE(has_problem(run, expected)) << fault.name << "\n" << run.out;
    // The exact count shows that one fault is not reported again by a later check, for instance a
    // missing database directory also as a failed database check.
    EXPECT_NE(run.out.find("\ndoctor: 1 problem\n"), std::string::npos) << fault.name << "\n"
                                                                        << run.out;
  }
}

// A state directory of mode 500 is not writable for the door, whoever runs doctor.
TEST_F(Doctor, StateDirectoryWithoutWritePermissionIsAProblem) {
  // permissions() replaces the whole mode by default, so the directory is left with read and
  // search permission for its owner and nothing for anyone else.
  std::filesystem::permissions(
      door.path("state"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RunResult run = doctor();
  // The mode is put back before the results are examined, so the directory is writable again
  // whatever the checks below find.
  std::filesystem::permissions(door.path("state"), std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1) << run.out;
  // Mode bits do not stop the superuser from writing, so for that user the problem must come from
  // the mode itself, and its wording says so.
  const std::string expected =
      geteuid() == 0 ? " lets no user write in it (only the superuser, as whom doctor runs): "
                       "the door cannot store a state file"
                     : " is not writable: the door cannot store a state file";
  EXPECT_TRUE(has_line(run, "problem: value 2, state directory: " + door.path("state/") + expected))
      << run.out;
}

// Run as the board's user (here an unprivileged user the installation is handed to), doctor
// sees what the door will: its own state directory writable, one without write permission
// not, and neither is a directory the superuser owns, which doctor run as the superuser calls
// a directory with write permission. Needs the superuser to hand the files over.
TEST_F(Doctor, AsTheBoardsUserTheStateDirectoryIsTriedAsTheDoorWouldTryIt) {
  // GTEST_SKIP returns from the test, so nothing below runs without the right to change owners.
  if (geteuid() != 0) GTEST_SKIP() << "handing the installation to another user needs root";
  const char* setpriv = "/usr/bin/setpriv";
  if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run doctor as another user";
  constexpr uid_t kBoardUser = 65534;  // nobody
  constexpr gid_t kBoardGroup = 65534;
  // lchown changes a symbolic link itself. The door in the installation is a link to the built
  // program, and chown would follow it and give that program to the board's user. The ASSERT
  // leaves only this lambda; the test goes on after a failure.
  auto hand_over = [](const std::string& path, uid_t user, gid_t group) {
    ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
  };
  // The iterator below yields what is inside the root but not the root itself, so the root is
  // handed over separately.
  hand_over(door.root(), kBoardUser, kBoardGroup);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(door.root())) {
    hand_over(entry.path().string(), kBoardUser, kBoardGroup);
  }
  auto doctor_as_board = [&]() {
    // setpriv changes the user and group and then executes doctor in its own place, so the status
    // and output are doctor's. Clearing the supplementary groups matters: a group kept from the
    // superuser could grant access that the board's user lacks.
    return testing::run_program(
        setpriv,
        {setpriv, "--reuid=" + std::to_string(kBoardUser), "--regid=" + std::to_string(kBoardGroup),
         "--clear-groups", KELDRUN_ADMIN_PATH, "doctor", door.door_argv0()},
        door.root());
  };
  const std::string what = "value 2, state directory: " + door.path("state/");
  auto expect_not_writable_for_board = [&]() {
    const RunResult run = doctor_as_board();
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(has_line(run, "problem: " + what +
                                  " is not writable: the door cannot store a "
                                  "state file"))
        << run.out;
  };

  RunResult run = doctor_as_board();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(has_line(run, "ok: " + what + ", a directory the door can write in")) << run.out;
  // Neither the note about the superuser nor any other mention of one may appear when doctor runs
  // as an ordinary user.
  EXPECT_EQ(run.out.find("superuser"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(door.path("state")));

  // The board's user still owns the directory, so the owner bits decide, and they lack write
  // permission.
  std::filesystem::permissions(
      door.path("state"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  expect_not_writable_for_board();

  // The superuser's own directory: writable for doctor as the superuser, not for the board.
  std::filesystem::permissions(door.path("state"), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
  // With mode 755 and owner and group 0, the board's user falls under the bits for others, which
  // allow reading and searching but not writing.
  hand_over(door.path("state"), 0, 0);
  // This run goes through doctor(), as the superuser, and the next through setpriv. The same
  // directory must give opposite answers.
  EXPECT_TRUE(has_line(doctor(), "ok: " + what + ", a directory with write permission"));
  expect_not_writable_for_board();
}

// Values are shown as the door takes them: quoted when blanks at either end are part of them.
TEST_F(Doctor, PaddedValuesAreShownQuoted) {
  // The two blanks before the state directory are kept as part of the value, so the path no longer
  // starts with "/" and names no existing directory.
  door.write_file("door/KELDRUN.CFG", door.path("host/HOST.CFG") + "\r\n  " + door.path("state/") +
                                          "\r\n" + door.path("db/") + "\r\n20\r\n" +
                                          door.path("cat/test.cat") + "\r\n");
  RunResult run = doctor();
  EXPECT_TRUE(has_problem(
      run, "value 2, state directory: \"  " + door.path("state/") + "\" is not a directory"))
      << run.out;
}

// A "." in a directory of the door's path: the directory is never offered as the configuration,
// and the note says where the door looks.
TEST_F(Doctor, DotInTheDoorsDirectory) {
  std::filesystem::create_directories(door.path("v1.0/bin"));
  // The name is taken up to the first "." of the whole path: ".../v1.0/bin/keldrun" is cut to
  // ".../v1", and ".CFG" makes it ".../v1.CFG", two levels above the program.
  std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door.path("v1.0/bin/keldrun"));
  RunResult run = door.admin({"doctor", door.path("v1.0/bin/keldrun")});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(has_line(run,
                       "note: configuration: the program path has a \".\" in a directory "
                       "name, which ends the name of the configuration file there: the door "
                       "looks for " +
                           door.path("v1.CFG") +
                           " (keep the configuration there, or start the door from a path "
                           "without a \".\")"))
      << run.out;
  EXPECT_EQ(run.out.find("note: configuration: there is " + door.path("v1.0")), std::string::npos)
      << run.out;
  // With the configuration where the door looks, the installation passes.
  door.write_file("v1.CFG", door.read_file("door/KELDRUN.CFG"));
  EXPECT_NE(door.admin({"doctor", door.path("v1.0/bin/keldrun")}).out.find("doctor: no problems"),
            std::string::npos);
}

// The table above checks that this fault is a problem; here the accompanying note is checked,
// which names the file found and the name it should have.
TEST_F(Doctor, MisnamedConfigurationIsPointedOut) {
  door.write_file("door/KELDRUN.CONF", door.read_file("door/KELDRUN.CFG"));
  door.remove("door/KELDRUN.CFG");
  RunResult run = doctor();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(has_line(run, "note: configuration: there is " + door.path("door/KELDRUN.CONF") +
                                ": if it is the configuration, name it KELDRUN.CFG"))
      << run.out;
}

}  // namespace
}  // namespace keldrun
