// SPDX-License-Identifier: MIT
// The database directory's lifecycle under a sysop's weekly job: one build at a time, a
// killed build or door run leaving nothing behind once the next one has run, output paths
// checked before the live directory changes, an empty input refused, FIFOs refused at once,
// and switching back to the previous generation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "door_fixture.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

constexpr int kBusyStatus = 75;

// The names in a directory of the fixture.
std::set<std::string> names_in(const DoorFixture& door, const std::string& relative) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(door.path(relative))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class DataLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult sample =
        door_.admin({"sample", "--records", "20000", "--seed", "3", door_.path("sample")});
    ASSERT_EQ(sample.status, 0) << sample.err;
    small_ = "QA1AAA|A|SMITH|JOHN|Q|1 MAIN ST|TOWN|NY|12345||||||\n";
    door_.write_file("small.txt", small_);
  }

  RunResult build(const std::string& records, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(door_.path(records));
    args.push_back(door_.path("db"));
    return door_.admin(args);
  }

  DoorFixture door_;
  std::string small_;
};

TEST_F(DataLifecycle, ASecondBuildFailsAtOnceOrWaitsForTheFirst) {
  ASSERT_EQ(build("small.txt").status, 0);
  // The test holds the lock a build takes, as a build in progress would.
  int lock = open(door_.path("db.keldrun-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::string before = door_.generation_bytes("db");
  RunResult busy = build("sample/records.txt");
  EXPECT_EQ(busy.status, kBusyStatus);
  EXPECT_NE(busy.err.find("another build of this directory is running"), std::string::npos)
      << busy.err;
  EXPECT_EQ(door_.generation_bytes("db"), before);
  int waiting = testing::spawn_to_files(
      KELDRUN_ADMIN_PATH,
      {"keldrun-admin", "build", "--wait", door_.path("sample/records.txt"), door_.path("db")},
      door_.path("wait.out"), door_.path("wait.err"));
  ASSERT_GT(waiting, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(waiting, &status, WNOHANG), 0) << "--wait did not wait";
  EXPECT_EQ(door_.generation_bytes("db"), before);
  close(lock);
  EXPECT_EQ(testing::wait_status(waiting), 0) << door_.read_file("wait.err");
  EXPECT_NE(door_.generation_bytes("db"), before);
}

// Builds of two versions started together, again and again: each pair runs one after the
// other, and the directory is always one whole build of one of them.
TEST_F(DataLifecycle, ConcurrentBuildsTakeTurns) {
  ASSERT_EQ(build("small.txt").status, 0);
  std::string small_bytes = door_.generation_bytes("db");
  ASSERT_EQ(build("sample/records.txt").status, 0);
  std::string sample_bytes = door_.generation_bytes("db");
  for (int pair = 0; pair < 8; ++pair) {
    int a = testing::spawn_to_files(
        KELDRUN_ADMIN_PATH,
        {"keldrun-admin", "build", "--wait", door_.path("sample/records.txt"), door_.path("db")},
        "", door_.path("a.err"));
    int b = testing::spawn_to_files(
        KELDRUN_ADMIN_PATH,
        {"keldrun-admin", "build", "--wait", door_.path("small.txt"), door_.path("db")}, "",
        door_.path("b.err"));
    ASSERT_EQ(testing::wait_status(a), 0) << door_.read_file("a.err");
    ASSERT_EQ(testing::wait_status(b), 0) << door_.read_file("b.err");
    std::string now = door_.generation_bytes("db");
    EXPECT_TRUE(now == small_bytes || now == sample_bytes) << "pair " << pair << " mixed";
    EXPECT_EQ(door_.admin({"check", door_.path("db")}).status, 0);
  }
}

// A build killed at any moment leaves the live directory whole; the next build removes its
// staging directory and leaves only the live generation, the previous one and the lock.
TEST_F(DataLifecycle, AKilledBuildLeavesNothingAfterTheNextBuild) {
  ASSERT_EQ(build("sample/records.txt").status, 0);
  std::string sample_bytes = door_.generation_bytes("db");
  ASSERT_EQ(build("small.txt").status, 0);
  std::string small_bytes = door_.generation_bytes("db");
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    int pid = testing::spawn_to_files(
        KELDRUN_ADMIN_PATH,
        {"keldrun-admin", "build", door_.path("sample/records.txt"), door_.path("db")}, "", "");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
    kill(pid, SIGKILL);
    testing::wait_status(pid);
    std::string now = door_.generation_bytes("db");
    EXPECT_TRUE(now == small_bytes || now == sample_bytes) << "round " << round;
    ASSERT_EQ(build("small.txt").status, 0);
    EXPECT_EQ(door_.generation_bytes("db"), small_bytes);
  }
  std::set<std::string> expected = {"db", "db.keldrun-previous", "db.keldrun-lock"};
  std::set<std::string> left;
  for (const std::string& name : names_in(door_, ".")) {
    if (name.rfind("db", 0) == 0) left.insert(name);
  }
  EXPECT_EQ(left, expected);
  EXPECT_EQ(names_in(door_, "db").size(), 8u);
  EXPECT_EQ(names_in(door_, "db.keldrun-previous").size(), 8u);
}

// A door run killed at any moment, then one run of the same session: the state directory
// holds the session's state file and its spare, and nothing else.
TEST_F(DataLifecycle, AKilledDoorRunLeavesNothingAfterTheNextRun) {
  ASSERT_EQ(build("small.txt").status, 0);
  std::mt19937 random(11);
  SessionState at_callsign;
  at_callsign.menu_state = MENU_CALLSIGN;
  std::set<std::string> before = names_in(door_, "state");
  for (int round = 0; round < 60; ++round) {
    door_.set_state(at_callsign, "KILLED");
    int pid = testing::spawn_to_files(
        KELDRUN_DOOR_PATH, {door_.door_argv0(), "KILLED", "1", "x", "0", "QA1AAA"}, "", "");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(pid, SIGKILL);
    testing::wait_status(pid);
    RunResult next = door_.run("KILLED", "1", {"QA1AAA"});
    EXPECT_EQ(next.status, 1) << next.out;
    std::set<std::string> now = names_in(door_, "state");
    std::set<std::string> expected = before;
    expected.insert("KILLED");
    expected.insert(".KILLED.keldrun-spare");
    ASSERT_EQ(now, expected) << "round " << round;
  }
}

TEST_F(DataLifecycle, AnUnwritableRejectsFileStopsTheBuildBeforeTheDirectoryChanges) {
  ASSERT_EQ(build("small.txt").status, 0);
  std::string before = door_.generation_bytes("db");
  std::set<std::string> previous = names_in(door_, "db.keldrun-previous");
  door_.write_file("bad.txt", small_ + "NOT A RECORD\n");
  for (const std::string& rejects : {door_.path("missing-dir/rejects"), door_.path("db")}) {
    SCOPED_TRACE(rejects);
    RunResult run = build("bad.txt", {"--rejects", rejects});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(rejects), std::string::npos) << run.err;
    EXPECT_EQ(door_.generation_bytes("db"), before);
    EXPECT_EQ(names_in(door_, "db.keldrun-previous"), previous);
    EXPECT_FALSE(door_.exists("db.keldrun-staging"));
  }
  RunResult good = build("bad.txt", {"--rejects", door_.path("rejects.txt")});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(door_.read_file("rejects.txt"), "NOT A RECORD\n");
}

TEST_F(DataLifecycle, AnInputWithNoRecordIsRefusedUnlessAllowed) {
  ASSERT_EQ(build("small.txt").status, 0);
  std::string before = door_.generation_bytes("db");
  door_.write_file("empty.txt", "\n");
  door_.write_file("refs.txt", "QB1BBB|:|QA1AAA\n");
  for (const char* input : {"empty.txt", "refs.txt"}) {
    RunResult run = build(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("holds no record; nothing written (--allow-empty"), std::string::npos)
        << run.err;
    EXPECT_EQ(door_.generation_bytes("db"), before);
  }
  EXPECT_EQ(build("empty.txt", {"--allow-empty"}).status, 0);
  EXPECT_EQ(door_.read_file("db/tarvo1.dat").find("QA1AAA"), std::string::npos);
}

// FIFOs in place of the files the door and the tools read are refused at once, each with the
// report that file gets when it cannot be opened (messages 29 and 27 of the test catalogue).
TEST_F(DataLifecycle, FifosAreRefusedAtOnce) {
  ASSERT_EQ(build("small.txt").status, 0);
  ASSERT_EQ(mkfifo(door_.path("fifo").c_str(), 0644), 0);
  // The door: a state file that is a FIFO, then a database that is one.
  ASSERT_EQ(mkfifo(door_.path("state/FIFO").c_str(), 0644), 0);
  RunResult state = door_.run("FIFO", "1", {"QA1AAA"});
  EXPECT_EQ(state.status, 0);
  EXPECT_NE(state.out.find(door_.path("state/FIFO") + " <29>\n<27>\n"), std::string::npos)
      << state.out;
  door_.remove("db/tarvo1.dat");
  ASSERT_EQ(mkfifo(door_.path("db/tarvo1.dat").c_str(), 0644), 0);
  door_.start_at(MENU_CALLSIGN);
  RunResult database = door_.type({"QA1AAA"});
  EXPECT_NE(database.out.find(door_.path("db/tarvo1.dat") + " <29>\n<27>\n"), std::string::npos)
      << database.out;
  // The tools: check, build and both importers.
  RunResult check = door_.admin({"check", door_.path("db")});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("tarvo1.dat: cannot be opened: not a regular file"), std::string::npos)
      << check.out;
  RunResult built = door_.admin({"build", door_.path("fifo"), door_.path("db2")});
  EXPECT_EQ(built.status, 1);
  EXPECT_NE(built.err.find("fifo: cannot open: not a regular file"), std::string::npos)
      << built.err;
  RunResult ised = door_.admin({"import-ised", door_.path("fifo"), door_.path("out.txt")});
  EXPECT_EQ(ised.status, 1);
  EXPECT_NE(ised.err.find("not a regular file"), std::string::npos) << ised.err;
  std::filesystem::create_directory(door_.path("uls"));
  for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) {
    ASSERT_EQ(mkfifo(door_.path(std::string("uls/") + name).c_str(), 0644), 0);
  }
  RunResult uls = door_.admin({"import-uls", door_.path("uls"), door_.path("out.txt")});
  EXPECT_EQ(uls.status, 1);
  EXPECT_NE(uls.err.find("not a regular file"), std::string::npos) << uls.err;
}

// A `.NAME.keldrun-new` file beside a state file is what a run writing through an unnamed
// file leaves when it is killed between its link and its exchange. The session's next run
// removes it, whichever way it writes; never while the writer that linked it still holds its
// lock, and never by writing to it: a hard link to another file loses only that name.
TEST_F(DataLifecycle, ALeftLinkNameOfAStateFileIsRemovedByTheSessionsNextRun) {
  ASSERT_EQ(build("small.txt").status, 0);
  const std::string left = "state/.QX1ZZ.keldrun-new";
  door_.start_at(MENU_CALLSIGN);
  door_.write_file(left, std::string(98, 'x'));
  EXPECT_EQ(door_.type({"QA1AAA"}).status, 1);
  EXPECT_FALSE(door_.exists(left));

  // A writer still at work: its file is locked.
  door_.start_at(MENU_CALLSIGN);
  door_.write_file(left, std::string(98, 'x'));
  int writer = open(door_.path(left).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(door_.type({"QA1AAA"}).status, 1);
  EXPECT_TRUE(door_.exists(left));
  close(writer);
  door_.start_at(MENU_CALLSIGN);
  EXPECT_EQ(door_.type({"QA1AAA"}).status, 1);
  EXPECT_FALSE(door_.exists(left));

  const std::string victim(500, 'v');
  door_.write_file("victim", victim);
  ASSERT_EQ(link(door_.path("victim").c_str(), door_.path(left).c_str()), 0);
  door_.start_at(MENU_CALLSIGN);
  EXPECT_EQ(door_.type({"QA1AAA"}).status, 1);
  EXPECT_FALSE(door_.exists(left));
  EXPECT_EQ(door_.read_file("victim"), victim);

  // Another run holding the state directory's lock: this run writes through an unnamed file
  // of its own, and removes a left name there too; a name a live writer holds stays, and the
  // run stores its state another way.
  int directory = open(door_.path("state").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(flock(directory, LOCK_EX), 0);
  for (bool live_writer : {false, true}) {
    SCOPED_TRACE(live_writer ? "a live writer's name" : "a left name");
    door_.write_file(left, std::string(98, 'x'));
    int writer = open(door_.path(left).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    if (live_writer) {
      ASSERT_EQ(flock(writer, LOCK_EX), 0);
    }
    door_.start_at(MENU_MAIN);
    EXPECT_EQ(door_.type({"C"}).status, 1);
    EXPECT_EQ(door_.state().menu_state, MENU_CALLSIGN);
    EXPECT_EQ(door_.exists(left), live_writer);
    close(writer);
    for (const std::string& name : names_in(door_, "state")) {
      EXPECT_TRUE(name.find(".keldrun-") == std::string::npos || name == ".QX1ZZ.keldrun-spare" ||
                  name == ".QX1ZZ.keldrun-new")
          << name;
    }
  }
  close(directory);
}

// update: every step in turn, the new generation live only when all of them passed; a failed
// step is named and leaves the live generation as it was. rollback switches back and forth.
TEST_F(DataLifecycle, UpdateSwitchesOnlyAfterEveryStepAndRollbackSwitchesBack) {
  RunResult first = door_.admin({"update", "--records", door_.path("small.txt"), door_.path("db")});
  ASSERT_EQ(first.status, 0) << first.err;
  std::string small_bytes = door_.generation_bytes("db");
  EXPECT_NE(small_bytes.find("QA1AAA"), std::string::npos);
  door_.write_file("more.txt", "QB2BBB|A|JONES|ANN||2 OAK ST|CITY|OH|43001||||||\n");
  RunResult second = door_.admin({"update", "--records", door_.path("small.txt"), "--records",
                                  door_.path("more.txt"), door_.path("db")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("db: the new generation is live"), std::string::npos) << second.out;
  std::string both_bytes = door_.generation_bytes("db");
  EXPECT_NE(both_bytes.find("QB2BBB"), std::string::npos);
  EXPECT_EQ(door_.generation_bytes("db.keldrun-previous"), small_bytes);

  struct Failing {
    std::vector<std::string> inputs;
    const char* step;
  } failing[] = {
      {{"--uls", door_.path("no-such-dump")}, "import-uls"},
      {{"--ised", door_.path("no-such-list")}, "import-ised"},
      {{"--records", door_.path("no-such-file")}, "join"},
      {{"--records", door_.path("bad.txt")}, "build"},
  };
  door_.write_file("bad.txt", "NOT A RECORD\n");
  for (const Failing& f : failing) {
    SCOPED_TRACE(f.step);
    std::vector<std::string> args = {"update"};
    args.insert(args.end(), f.inputs.begin(), f.inputs.end());
    args.push_back(door_.path("db"));
    RunResult run = door_.admin(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string("step \"") + f.step + "\" failed; " + door_.path("db") +
                           " is unchanged"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(door_.generation_bytes("db"), both_bytes);
    EXPECT_EQ(door_.generation_bytes("db.keldrun-previous"), small_bytes);
    EXPECT_FALSE(door_.exists("db.keldrun-staging"));
    EXPECT_FALSE(door_.exists("db.keldrun-update"));
  }
  EXPECT_EQ(door_.admin({"update", door_.path("db")}).status, 2);

  RunResult back = door_.admin({"rollback", door_.path("db")});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(door_.generation_bytes("db"), small_bytes);
  door_.start_at(MENU_CALLSIGN);
  EXPECT_EQ(door_.type({"QB2BBB"}).out.find("JONES"), std::string::npos);
  EXPECT_EQ(door_.admin({"rollback", door_.path("db")}).status, 0);
  EXPECT_EQ(door_.generation_bytes("db"), both_bytes);
  RunResult none = door_.admin({"rollback", door_.path("elsewhere")});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no previous generation"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace keldrun
