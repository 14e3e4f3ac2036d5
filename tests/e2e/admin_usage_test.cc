// SPDX-License-Identifier: MIT
// Bad usage of every keldrun-admin subcommand: each is refused with exit status 2, one line
// "keldrun-admin SUBCOMMAND: ..." naming the option, operand or value at fault, the usage
// line after it, and nothing on standard output. Also the forms every subcommand accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

// Holds keldrun-admin to one form of refusal for bad command lines, and to accepting good ones. A
// table pairs each bad command line with words its error must contain, and the first test runs
// every row through a door fixture and checks status, both streams and the usage line. The second
// test gives well-formed options with input that does not exist, so that status 1 instead of 2
// shows the command line itself was accepted. A new refusal needs only a new row in the table.
struct BadUsage {
  // The arguments after the program's name. The first must be the subcommand, since the test
  // builds the expected prefix and usage line from it.
  std::vector<std::string> args;
  const char* named;  // what the error line must contain
};

// Many rows sit just outside a range: a block size of 0 or 65536 against 1 to 65535, or 5000001
// sample records against a limit of 5000000. Others show how arguments are shared out: in "build
// --rejects r d" the option takes "r" as its value, "d" becomes RECORDS, and so DIR is the operand
// reported missing. A row may give just a fragment of the message, such as "not '12x'", when the
// quoted value is what matters.
const BadUsage kBadUsage[] = {
    {{"host", "--record", "abc"}, "--record: needs a whole number from 0 to 5965232, not 'abc'"},
    {{"host", "--record=-1"}, "--record: needs a whole number from 0 to 5965232, not '-1'"},
    {{"host", "--record", "0x10"}, "not '0x10'"},
    {{"host", "--record", "99999999999999999999"}, "not '99999999999999999999'"},
    {{"host", "--bogus"}, "unknown option '--bogus'"},
    {{"host", "--script"}, "--script: needs a value (FILE)"},
    {{"host", "--session="}, "--session: needs a value"},
    {{"host", "extra"}, "unexpected operand 'extra'"},
    {{"host", "--dropfile"}, "--dropfile: needs a value (PATH)"},
    {{"host", "--dropfile", "d.sys", "--record", "3"}, "--record cannot be given with --dropfile"},
    {{"host", "--terminal", "vt100"}, "--terminal must be auto, line, raw or telnet, not 'vt100'"},
    {{"host", "--idle", "-1"}, "--idle"},
    {{"host", "--idle", "1441"}, "--idle"},
    {{"host", "--time-limit", "x"}, "--time-limit"},
    {{"build"}, "missing operand RECORDS"},
    {{"build", "records.txt"}, "missing operand DIR"},
    {{"build", "--block-size", "0", "r", "d"},
     "--block-size: needs a whole number from 1 to 65535"},
    {{"build", "--block-size=65536", "r", "d"}, "not '65536'"},
    {{"build", "--block-size", "12x", "r", "d"}, "not '12x'"},
    {{"build", "--frobnicate=3", "r", "d"}, "unknown option '--frobnicate'"},
    {{"build", "--rejects", "r", "d"}, "missing operand DIR"},
    {{"build", "r", "d", "e"}, "unexpected operand 'e'"},
    {{"check"}, "missing operand DIR"},
    {{"check", "a", "b"}, "unexpected operand 'b'"},
    {{"check", "-x", "d"}, "unknown option '-x'"},
    {{"whitepages", "wp.txt"}, "missing operand HOSTDIR"},
    {{"whitepages", "--force", "wp.txt", "host"}, "unknown option '--force'"},
    {{"sample", "out"}, "missing option --records N"},
    {{"sample", "--records", "10"}, "missing operand OUT"},
    {{"sample", "--records", "ten", "out"}, "--records: needs a whole number from 1 to 5000000"},
    {{"sample", "--records", "5000001", "out"}, "not '5000001'"},
    {{"sample", "--records", "10", "--seed", "-1", "out"}, "--seed: needs a whole number"},
    {{"sample", "--records", "10", "--year", "1949", "out"}, "--year: needs a whole number"},
    {{"sample", "--records", "10", "out", "other"}, "unexpected operand 'other'"},
    {{"import-uls", "--year", "3000", "a", "b"}, "--year: needs a whole number from 1950 to 2090"},
    {{"import-uls", "--year=26", "a", "b"}, "not '26'"},
    {{"import-uls", "a"}, "missing operand OUT"},
    {{"import-uls", "--rejects"}, "--rejects: needs a value (FILE)"},
    {{"import-ised", "--year", "2026", "a", "b"}, "unknown option '--year'"},
    {{"import-ised"}, "missing operand FILE"},
    {{"import-ised", "a", "b", "c"}, "unexpected operand 'c'"},
    {{"doctor"}, "missing operand PROGRAM_PATH"},
    {{"doctor", "--quiet", "x"}, "unknown option '--quiet'"},
    {{"doctor", "a", "b"}, "unexpected operand 'b'"},
    {{"import-uls", "--max-malformed", "101", "a", "b"},
     "--max-malformed: needs a number from 0 to 100, not '101'"},
    {{"import-ised", "--max-malformed=1e1", "a", "b"}, "not '1e1'"},
    {{"import-ised", "--max-malformed", "-1", "a", "b"}, "not '-1'"},
    {{"update", "db"}, "nothing to update from: give --uls, --uls-downloads, --ised or --records"},
    {{"update", "--uls", "w.zip", "--uls-downloads", "dl", "db"},
     "--uls and --uls-downloads: give one of them"},
    {{"update", "--uls-daily", "l_am_mon.zip", "db"},
     "--uls-daily needs the weekly dump it is laid over (--uls)"},
    {{"import-uls", "a", "b", "--daily"}, "--daily: needs a value (DAILY)"},
    {{"update", "--records", "r.txt"}, "missing operand DIR"},
    {{"update", "--records"}, "--records: needs a value (FILE)"},
    {{"update", "--block-size", "0", "--records", "r", "d"}, "--block-size: needs a whole number"},
    {{"update", "--year", "26", "--records", "r", "d"}, "not '26'"},
    {{"update", "--max-malformed", "cw=1", "--records", "r", "d"},
     "--max-malformed: the source before '=' is uls or ised, not 'cw'"},
    {{"update", "--max-malformed", "uls=101", "--records", "r", "d"},
     "--max-malformed: needs a number from 0 to 100, not '101'"},
    {{"update", "--max-malformed", "ised=", "--records", "r", "d"}, "not ''"},
    {{"rollback"}, "missing operand DIR"},
    {{"rollback", "--force", "d"}, "unknown option '--force'"},
    {{"rollback", "a", "b"}, "unexpected operand 'b'"},
    {{"fetch-uls"}, "missing operand DIR"},
    {{"fetch-uls", "--retries", "21", "d"}, "--retries: needs a whole number from 0 to 20"},
    {{"fetch-ised", "--retry-pause=-1", "d"}, "--retry-pause: needs a whole number"},
    {{"fetch-ised", "--base-url", "ftp://127.0.0.1/x", "d"},
     "--base-url: needs an http:// or https:// address, not 'ftp://127.0.0.1/x'"},
    {{"fetch-uls", "--base-url", "file:///etc", "d"}, "needs an http:// or https:// address"},
    {{"status"}, "missing operand DIR"},
    {{"status", "--wait", "d"}, "unknown option '--wait'"},
    {{"status", "a", "b"}, "unexpected operand 'b'"},
};

TEST(AdminUsage, EveryBadUsageIsNamedWithOnePrefixAndStatusTwo) {
  DoorFixture door;
  for (const BadUsage& bad : kBadUsage) {
    // The command line joined with blanks, added to each failure message because the checks are
    // shared by all rows and would not otherwise tell which one failed.
    std::string shown;
    for (const std::string& arg : bad.args) shown += arg + " ";
    RunResult run = door.admin(bad.args);
    EXPECT_EQ(run.status, 2) << shown;
    // The refusal must leave standard output empty, so a script reading it never takes an error
    // for a result.
    EXPECT_EQ(run.out, "") << shown;
    std::string prefix = "keldrun-admin " + bad.args[0] + ": ";
    // Position 0 means the error text starts with the prefix, with nothing printed before it. This
    // is an assertion, so the first row without the prefix ends the test and later rows are not
    // run.
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << shown << "\n" << run.err;
    // Only the first line is searched for the expected words, so a mention of the option in the
    // usage text below cannot satisfy the check. If there is no line break, find returns npos and
    // substr takes the whole text.
    std::string first_line = run.err.substr(0, run.err.find('\n'));
    EXPECT_NE(first_line.find(bad.named), std::string::npos) << shown << "\n" << run.err;
    // The leading line break requires the usage to start a line of its own after the error, and
    // the blank after the name stops a longer subcommand name from matching.
    EXPECT_NE(run.err.find("\nusage: keldrun-admin " + bad.args[0] + " "), std::string::npos)
        << shown;
  }
}

TEST(AdminUsage, EverySubcommandTakesBothOptionFormsAndTheProgressSwitch) {
  DoorFixture door;
  // The rows mix "--name value" with "--name=value". In "--max-malformed=uls=0.5" only the first
  // "=" ends the option's name, and the value is "uls=0.5", with an "=" of its own. The update
  // rows also give an option twice, which must not count as bad usage.
  door.write_file("records.txt", "");
  // Both forms reach the same point past the command line: here, the missing input.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", "--block-size", "512", "--no-progress", "nothere.txt", "db"},
           {"build", "--block-size=512", "--rejects=rej.txt", "nothere.txt", "db"},
           {"import-uls", "--year=2026", "--no-progress", "nothere", "out.txt"},
           {"import-ised", "--rejects=r.txt", "--no-progress", "nothere", "out.txt"},
           {"whitepages", "--no-progress", "nothere.txt", "host"},
           {"update", "--records=nothere.txt", "--records", "nothere2.txt", "--no-progress", "db"},
           {"update", "--max-malformed=uls=0.5", "--max-malformed", "2", "--records", "nothere.txt",
            "db"},
       }) {
    RunResult run = door.admin(args);
    // Status 1 is a failure of the work itself; a refused command line would give 2.
    EXPECT_EQ(run.status, 1) << args[0] << ": " << run.err;
    // The error must name the missing input, which shows that the run got as far as looking for
    // it. The shared stem "nothere" also matches "nothere2.txt", so the row with two --records
    // values passes whichever file is reported.
    EXPECT_NE(run.err.find("nothere"), std::string::npos) << args[0] << ": " << run.err;
  }
  RunResult check = door.admin({"check", "--no-progress", "nothere"});
  EXPECT_EQ(check.status, 1);
  // Sample reads no input file, so here acceptance is shown by a complete run with status 0.
  RunResult sample = door.admin({"sample", "--records=5", "--seed", "3", "--no-progress", "out"});
  EXPECT_EQ(sample.status, 0) << sample.err;
  // Every subcommand's help comes from the same definitions and lists the switch.
  for (const char* name : {"host", "build", "check", "whitepages", "sample", "import-uls",
                           "import-ised", "doctor", "update", "rollback", "status"}) {
    RunResult help = door.admin({name, "--help"});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.out.rfind(std::string("usage: keldrun-admin ") + name + " ", 0), 0u) << name;
    // A line break and two blanks before the option, and a blank after it, match its own entry in
    // the option list and not a mention inside another entry's description.
    EXPECT_NE(help.out.find("\n  --no-progress "), std::string::npos) << name;
    EXPECT_NE(help.out.find("\n  --help "), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace keldrun
