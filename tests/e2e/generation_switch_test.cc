// SPDX-License-Identifier: MIT
// The generation switch under attack. `build`, `update` and `rollback` are killed (strace's
// fault injection, SIGKILL at one system call) at every system call of their switch in turn;
// after each kill `rollback`, `check` and a door look-up run, and the live directory must be
// one complete generation, every look-up must answer, and the next command must leave no
// leftover beside the directory. A list paged in the instant between a switch's exchange and
// its rename of the replaced generation continues in its generation; a rollback refuses a
// previous generation that is not complete; the lock file is never written through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

const char* const kGenerationFiles[] = {"tarvo1.dat", "tarvo1x.dat", "tarvo2.dat", "tarvo2x.dat",
                                        "tarvo3.dat", "tarvo3x.dat", "tarvo4.dat", "tarvo4x.dat"};

// Six records of one ZIP code (two pages of four), and a cross-reference.
std::string version_a() {
  std::string text;
  const char* calls[] = {"QA1AAA", "QA1AAB", "QA1AAC", "QA1AAD", "QA1AAE", "QA1AAF"};
  for (int n = 0; n < 6; ++n) {
    text += std::string(calls[n]) + "|A|SMITH|JOHN" + std::to_string(n) + "|Q|" +
            std::to_string(n + 1) + " MAIN ST|TOWN|NY|12345||||||\n";
  }
  return text + "QB2OLD|:|QA1AAA\n";
}

// The same records with every street longer, so that every line after the first moves.
std::string version_b() {
  std::string text = version_a();
  for (size_t at = text.find(" MAIN ST"); at != std::string::npos;
       at = text.find(" MAIN ST", at + 1)) {
    text.replace(at, 8, " MAIN STREET");
  }
  return text;
}

// Whether the generation at `path` holds the eight files as regular files.
bool complete(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) return false;
  for (const char* name : kGenerationFiles) {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path + "/" + name))) {
      return false;
    }
  }
  return true;
}

// One system call in a trace: its name and which call of that name it was.
struct Call {
  std::string name;
  int occurrence;
  std::string line;
};

// The calls strace wrote to `trace` (one thread traced, one call a line).
std::vector<Call> calls_in(const std::string& trace) {
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  size_t start = 0;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    std::string line = trace.substr(start, end - start);
    start = end + 1;
    size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0 || line[0] == '-' || line[0] == '+') continue;
    std::string name = line.substr(0, paren);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
      continue;
    }
    calls.push_back({name, ++seen[name], line});
  }
  return calls;
}

// Whether a call can change what is on disk: a kill at any other call leaves the files as a
// kill at the changing call after it does, so killing at these (and at the exit) reaches every
// state the files pass through.
bool changes_files(const Call& call) {
  static const std::set<std::string> kChanging = {
      "rename",   "renameat",  "renameat2", "unlink",    "unlinkat",  "rmdir",
      "mkdir",    "mkdirat",   "link",      "linkat",    "symlink",   "utimensat",
      "pwrite64", "ftruncate", "fsync",     "fdatasync", "exit_group"};
  // A write changes a file only when it goes to one (strace -y names what a descriptor is):
  // not to standard output, nor to the pipes a sanitizer's run-time writes to.
  if (call.name == "write") {
    size_t path = call.line.find("</");
    return path != std::string::npos && call.line.compare(path, 11, "</dev/null>") != 0 &&
           call.line.compare(path, 9, "</dev/pts") != 0 &&
           call.line.compare(path, 9, "</dev/tty") != 0;
  }
  if (kChanging.count(call.name) != 0) return true;
  return call.name == "openat" && (call.line.find("O_CREAT") != std::string::npos ||
                                   call.line.find("O_TMPFILE") != std::string::npos);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool strace_works() {
  return testing::run_program("/usr/bin/strace", {"strace", "-o", "/dev/null", "/bin/true"})
             .status == 0;
}

class GenerationSwitch : public ::testing::Test {
 protected:
  // The database directory and its siblings go into a directory of their own, in memory
  // where the system offers it: the kills need the switch's order, not the disk's syncs,
  // which would take most of the test's time.
  void SetUp() override {
    door_.write_file("a.txt", version_a());
    door_.write_file("b.txt", version_b());
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : door_.root()) +
                          std::string("/kd-switch-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    page_size(20);
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // A path beside the database directory.
  std::string at(const std::string& relative) const { return scratch_ + "/" + relative; }
  // The door configuration with `page_size`, the database directory in the scratch place.
  void page_size(int size) const {
    door_.write_file("door/KELDRUN.CFG", door_.path("host/HOST.CFG") + "\r\n" +
                                             door_.path("state/") + "\r\n" + at("db/") + "\r\n" +
                                             std::to_string(size) + "\r\n" +
                                             door_.path("cat/test.cat") + "\r\n");
  }

  RunResult admin(const std::vector<std::string>& args) const { return door_.admin(args); }
  RunResult build(const std::string& records) const {
    return admin({"build", "--no-progress", door_.path(records), at("db")});
  }

  // The directory as two builds leave it: version B live, version A previous. Built once,
  // then copied from the first build's result (a copy needs no sync, a build eleven).
  void two_generations() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_)) {
      if (entry.path().filename().string().rfind("db", 0) == 0) {
        std::filesystem::remove_all(entry.path());
      }
    }
    if (!std::filesystem::exists(at("two"))) {
      ASSERT_EQ(build("a.txt").status, 0);
      ASSERT_EQ(build("b.txt").status, 0);
      std::filesystem::create_directory(at("two"));
      for (const char* name : {"db", "db.keldrun-previous", "db.keldrun-lock"}) {
        std::filesystem::copy(at(name), at("two/") + name,
                              std::filesystem::copy_options::recursive);
      }
      return;
    }
    for (const char* name : {"db", "db.keldrun-previous", "db.keldrun-lock"}) {
      std::filesystem::copy(at("two/") + name, at(name), std::filesystem::copy_options::recursive);
    }
  }

  // `admin_args` run under strace: with `inject` empty, traced into the file trace.txt;
  // else with that injection.
  RunResult under_strace(const std::vector<std::string>& admin_args,
                         const std::string& inject) const {
    std::vector<std::string> args = {"strace", "-y", "-o",
                                     inject.empty() ? door_.path("trace.txt") : "/dev/null"};
    // The leak checker of a sanitizer build cannot work under a tracer.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    args.insert(args.end(), {"-E", std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                       (sanitizer && *sanitizer ? ":" : "") + "detect_leaks=0"});
    if (!inject.empty()) args.insert(args.end(), {"-e", "inject=" + inject});
    // A sanitized build's leak check cannot run under ptrace and would fail the traced run.
    args.insert(args.end(), {"-E", "ASAN_OPTIONS=detect_leaks=0"});
    args.push_back(KELDRUN_ADMIN_PATH);
    args.insert(args.end(), admin_args.begin(), admin_args.end());
    return testing::run_program("/usr/bin/strace", args, scratch_);
  }

  // The names beside the database directory.
  std::set<std::string> siblings() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("db", 0) == 0) names.insert(name);
    }
    return names;
  }

  // The door's answer to the call sign QA1AAA typed at the call-sign prompt.
  RunResult look_up() const {
    door_.start_at(MENU_CALLSIGN);
    return door_.type({"QA1AAA"});
  }

  DoorFixture door_;
  std::string scratch_;
};

// The issue's own case, without strace: the previous generation half deleted, or a symbolic
// link to another directory. rollback refuses with the reason and changes nothing.
TEST_F(GenerationSwitch, RollbackRefusesAPreviousGenerationThatIsNotComplete) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& scratch);
    const char* reason;
  };
  const Case cases[] = {
      {"half deleted",
       [](const std::string& scratch) {
         std::filesystem::remove(scratch + "/db.keldrun-previous/tarvo3.dat");
       },
       "db.keldrun-previous/tarvo3.dat: missing; the previous generation is not complete; "},
      {"a symbolic link",
       [](const std::string& scratch) {
         std::filesystem::create_directory(scratch + "/elsewhere");
         std::filesystem::remove_all(scratch + "/db.keldrun-previous");
         std::filesystem::create_directory_symlink(scratch + "/elsewhere",
                                                   scratch + "/db.keldrun-previous");
       },
       "db.keldrun-previous: a symbolic link, not a generation of its own; the previous "
       "generation is not complete; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    two_generations();
    std::string live = file_text(at("db/tarvo1.dat"));
    c.spoil(scratch_);
    RunResult rollback = admin({"rollback", at("db")});
    EXPECT_EQ(rollback.status, 1);
    EXPECT_EQ(rollback.out, "");
    EXPECT_EQ(rollback.err,
              "keldrun-admin rollback: " + at(c.reason) + at("db") + " is unchanged\n");
    EXPECT_TRUE(complete(at("db")));
    EXPECT_EQ(file_text(at("db/tarvo1.dat")), live);
    EXPECT_EQ(admin({"check", "--no-progress", at("db")}).status, 0);
  }
}

// A hard link planted under the lock file's name: the build refuses and the file linked to
// keeps its bytes.
TEST_F(GenerationSwitch, TheLockFileIsNeverWrittenThroughAHardLink) {
  two_generations();
  std::string live = file_text(at("db/tarvo1.dat"));
  std::filesystem::remove(at("db.keldrun-lock"));
  const std::string victim(1000, 'v');
  std::ofstream(at("victim"), std::ios::binary) << victim;
  ASSERT_EQ(link(at("victim").c_str(), at("db.keldrun-lock").c_str()), 0);
  RunResult run = build("a.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keldrun-admin build: " + at("db.keldrun-lock") +
                         ": not used as the lock file: it has 2 names (a hard link to another "
                         "file); remove it while no build of " +
                         at("db") + " runs, and run again\n");
  EXPECT_EQ(file_text(at("victim")), victim);
  EXPECT_EQ(file_text(at("db/tarvo1.dat")), live);
}

// A ZIP list shown on version A, then a build of B killed in the instant between its exchange
// and its rename of the replaced generation (at the rename of the old previous generation out
// of its name, and at the rename of A to the previous name): the next page is A's second
// page. The next rollback ends the switch and returns to A.
TEST_F(GenerationSwitch, APageDuringTheSwitchContinuesInItsGeneration) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  page_size(5);  // four entries a page
  // Where the two renames after the exchange stand among a build's renames.
  two_generations();
  ASSERT_EQ(build("a.txt").status, 0);
  ASSERT_NE(under_strace({"build", "--no-progress", door_.path("b.txt"), at("db")}, "").status, -1);
  std::vector<int> renames_after_exchange;
  bool exchanged = false;
  for (const Call& call : calls_in(door_.read_file("trace.txt"))) {
    if (call.name == "renameat2" && call.line.find("RENAME_EXCHANGE") != std::string::npos) {
      exchanged = true;
    } else if (exchanged && call.name == "rename") {
      renames_after_exchange.push_back(call.occurrence);
    }
  }
  ASSERT_EQ(renames_after_exchange.size(), 2u) << door_.read_file("trace.txt");

  for (int occurrence : renames_after_exchange) {
    SCOPED_TRACE("killed at rename " + std::to_string(occurrence));
    two_generations();
    ASSERT_EQ(build("a.txt").status, 0);  // A live, B previous
    door_.start_at(MENU_ZIP);
    RunResult first = door_.type({"12345"});
    ASSERT_NE(first.out.find("<19>"), std::string::npos) << first.out;
    SessionState at_first_page = door_.state();
    RunResult second = door_.type({"A"});
    ASSERT_EQ(second.status, 1);

    door_.set_state(at_first_page);
    RunResult killed = under_strace({"build", "--no-progress", door_.path("b.txt"), at("db")},
                                    "rename:signal=KILL:when=" + std::to_string(occurrence));
    ASSERT_EQ(killed.status, -1) << "not killed: " << killed.err;
    ASSERT_TRUE(std::filesystem::exists(at("db.keldrun-next")));
    EXPECT_EQ(file_text(at("db/tarvo3.dat")).find(" MAIN ST|"), std::string::npos);
    RunResult next = door_.type({"A"});
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.out, second.out);

    RunResult rollback = admin({"rollback", at("db")});
    EXPECT_EQ(rollback.status, 0) << rollback.err;
    EXPECT_NE(file_text(at("db/tarvo3.dat")).find(" MAIN ST|"), std::string::npos);
    EXPECT_EQ(siblings(), (std::set<std::string>{"db", "db.keldrun-previous", "db.keldrun-lock"}));
  }
}

// The kept generation a list came from, half deleted by hand: the next page says that the
// directory was updated, rather than failing on the missing file.
TEST_F(GenerationSwitch, APageInAnIncompleteKeptGenerationAsksForTheSearchAgain) {
  page_size(5);
  two_generations();
  ASSERT_EQ(build("a.txt").status, 0);  // A live
  door_.start_at(MENU_ZIP);
  ASSERT_NE(door_.type({"12345"}).out.find("<19>"), std::string::npos);
  ASSERT_EQ(build("b.txt").status, 0);  // A previous
  std::filesystem::remove(at("db.keldrun-previous/tarvo1x.dat"));
  RunResult next = door_.type({"A"});
  EXPECT_EQ(next.status, 1);
  EXPECT_EQ(next.out, "<39>\n<17>\n");
}

// build, update and rollback killed at every system call of their switch that changes files
// (bench/lifecycle kills them at every one), and at its last.
TEST_F(GenerationSwitch, KilledAtEverySystemCallOfTheSwitch) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  // The door's answers on the two versions.
  std::set<std::string> answers;
  for (const char* version : {"a.txt", "b.txt"}) {
    ASSERT_EQ(build(version).status, 0);
    RunResult answer = look_up();
    ASSERT_EQ(answer.status, 1);
    ASSERT_NE(answer.out.find("QA1AAA"), std::string::npos) << answer.out;
    answers.insert(answer.out);
  }
  ASSERT_EQ(answers.size(), 2u);

  struct Command {
    const char* name;
    std::vector<std::string> args;
    const char* switch_starts_after;  // the switch's calls follow the last line naming it
  };
  const std::vector<Command> commands = {
      {"build", {"build", "--no-progress", door_.path("a.txt"), at("db")}, "db.keldrun-staging/"},
      {"update",
       {"update", "--no-progress", "--records", door_.path("a.txt"), at("db")},
       "db.keldrun-staging/"},
      {"rollback", {"rollback", at("db")}, "flock("},
  };
  int tried = 0;
  for (const Command& command : commands) {
    two_generations();
    RunResult traced = under_strace(command.args, "");
    ASSERT_EQ(traced.status, 0) << traced.err;
    std::vector<Call> calls = calls_in(door_.read_file("trace.txt"));
    size_t start = 0;
    for (size_t n = 0; n < calls.size(); ++n) {
      if (calls[n].line.find(command.switch_starts_after) != std::string::npos) start = n + 1;
    }
    ASSERT_GT(start, 0u);
    ASSERT_LT(start, calls.size());
    for (size_t n = start; n < calls.size(); ++n) {
      const Call& call = calls[n];
      if (!changes_files(call)) continue;
      SCOPED_TRACE(std::string(command.name) + " killed at " + call.name + " #" +
                   std::to_string(call.occurrence) + ": " + call.line);
      two_generations();
      RunResult killed = under_strace(
          command.args, call.name + ":signal=KILL:when=" + std::to_string(call.occurrence));
      EXPECT_EQ(killed.status, -1) << "not killed";
      ++tried;
      EXPECT_TRUE(complete(at("db")));
      RunResult rollback = admin({"rollback", "--wait", at("db")});
      EXPECT_TRUE(rollback.status == 0 ||
                  (rollback.status == 1 &&
                   rollback.err.find("no previous generation") != std::string::npos))
          << rollback.err;
      EXPECT_TRUE(complete(at("db")));
      std::set<std::string> left = siblings();
      left.erase("db.keldrun-previous");
      EXPECT_EQ(left, (std::set<std::string>{"db", "db.keldrun-lock"}));
      RunResult check = admin({"check", "--no-progress", at("db")});
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      RunResult answer = look_up();
      EXPECT_EQ(answer.status, 1);
      EXPECT_EQ(answers.count(answer.out), 1u) << answer.out;
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("%d kills tried\n", tried);
}

}  // namespace
}  // namespace keldrun
