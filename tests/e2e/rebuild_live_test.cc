// SPDX-License-Identifier: MIT
// Rebuild while live: `keldrun-admin build` replaces the database directory over and over,
// switching between two versions of the same records (the second has every street changed),
// while door runs look call signs and ZIP codes up in it. A build switches a whole new
// generation in at once and a run reads one generation from its first open to its exit, so
// every run must print exactly what it prints on one of the two versions. A list paged
// across a rebuild continues in the generation it was read from while that is kept, and
// after a second rebuild says that the directory was updated and asks for the search again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "menu/menu.h"
#include "session/session_state.h"
#include "split_text.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

constexpr int kRebuilds = 12;
constexpr int kRunsAtOnce = 12;

std::string state_bytes(int16_t menu_state) {
  SessionState state;
  state.menu_state = menu_state;
  return testing::state_file_bytes(state);
}

struct Query {
  int16_t menu_state;
  std::string text;
};

class RebuildLive : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult sample =
        door_.admin({"sample", "--records", "3000", "--seed", "5", door_.path("sample")});
    ASSERT_EQ(sample.status, 0) << sample.err;
    // Version B: the same records, every street two characters longer, so that every line
    // after the first moves and a line read at a version-A offset in version B (or the other
    // way round) starts in the middle of a record.
    std::string a = door_.read_file("sample/records.txt");
    std::string b;
    std::stringstream in(a);
    std::string line;
    std::set<std::string> zips;
    while (std::getline(in, line)) {
      std::vector<std::string> f = testing::split_text(line, '|');
      if (f.size() >= 9 && f[1] != ":") {
        f[5] += " B";
        if (queries_.size() < 40 && queries_.size() % 2 == 0) {
          queries_.push_back({MENU_CALLSIGN, f[0]});
        } else if (queries_.size() < 40 && f[8].size() == 5 &&
                   f[8].find_first_not_of("0123456789") == std::string::npos &&
                   zips.insert(f[8]).second) {
          queries_.push_back({MENU_ZIP, f[8]});
        }
      }
      for (size_t n = 0; n < f.size(); ++n) b += (n ? "|" : "") + f[n];
      b += "\n";
    }
    door_.write_file("a.txt", a);
    door_.write_file("b.txt", b);
    ASSERT_GE(queries_.size(), 20u);
  }

  RunResult build(const std::string& records) {
    return door_.admin({"build", door_.path(records), door_.path("db")});
  }

  std::string session(int slot) const { return "LIVE-" + std::to_string(slot); }

  std::vector<std::string> door_argv(int slot, const Query& q) const {
    return {door_.door_argv0(), session(slot), "1", "x", "0", q.text};
  }

  DoorFixture door_;
  std::vector<Query> queries_;
};

TEST_F(RebuildLive, SearchesDuringRebuildsSeeOneWholeVersion) {
  // What each query prints on each version, with nothing else going on.
  std::map<size_t, std::set<std::string>> answers;
  for (const char* version : {"b.txt", "a.txt"}) {
    RunResult built = build(version);
    ASSERT_EQ(built.status, 0) << built.err;
    for (size_t i = 0; i < queries_.size(); ++i) {
      door_.set_state_bytes(state_bytes(queries_[i].menu_state), "LIVE.0");
      RunResult r = door_.run(session(0), "1", {queries_[i].text});
      ASSERT_EQ(r.status, 1) << r.out;
      answers[i].insert(r.out);
    }
  }
  for (const auto& [i, outs] : answers) {
    ASSERT_EQ(outs.size(), 2u) << queries_[i].text
                               << ": the two versions answer alike: " << *outs.begin();
  }

  int runs = 0, during_builds = 0, missed = 0;
  size_t next_query = 0;
  for (int rebuild = 0; rebuild < kRebuilds; ++rebuild) {
    const std::string records = door_.path(rebuild % 2 == 0 ? "b.txt" : "a.txt");
    pid_t builder = testing::spawn_to_files(KELDRUN_ADMIN_PATH,
                                            {"keldrun-admin", "build", records, door_.path("db")},
                                            door_.path("build.out"));
    ASSERT_GT(builder, 0);
    int builder_status = -2;
    // Waves of door runs for as long as the builder runs, and one wave after it.
    for (bool last_wave = false; !last_wave;) {
      int status = 0;
      if (waitpid(builder, &status, WNOHANG) == builder) {
        builder_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        last_wave = true;
      } else {
        ++during_builds;
      }
      std::vector<std::pair<pid_t, size_t>> wave;
      for (int slot = 0; slot < kRunsAtOnce; ++slot) {
        size_t q = next_query++ % queries_.size();
        door_.set_state_bytes(state_bytes(queries_[q].menu_state), "LIVE." + std::to_string(slot));
        pid_t pid = testing::spawn_to_files(KELDRUN_DOOR_PATH, door_argv(slot, queries_[q]),
                                            door_.path("run" + std::to_string(slot) + ".out"));
        ASSERT_GT(pid, 0);
        wave.emplace_back(pid, q);
      }
      for (int slot = 0; slot < kRunsAtOnce; ++slot) {
        auto [pid, q] = wave[slot];
        int status = testing::wait_status(pid);
        std::string out = door_.read_file("run" + std::to_string(slot) + ".out");
        ++runs;
        SCOPED_TRACE("query " + queries_[q].text + " during rebuild " + std::to_string(rebuild));
        EXPECT_EQ(status, 1) << out;
        if (answers[q].count(out) == 0) {
          ++missed;
          ADD_FAILURE() << "an answer of neither version:\n" << out;
        }
      }
    }
    ASSERT_EQ(builder_status, 0) << door_.read_file("build.out");
  }
  // The door runs did overlap the builds.
  EXPECT_GT(during_builds, kRebuilds);
  EXPECT_EQ(missed, 0);
  std::printf("%d door runs, %d waves while a build was running, %d answers of neither version\n",
              runs, during_builds, missed);
}

// A list in progress when the directory is rebuilt: the stored offset of the next page was
// taken in the old generation. After one rebuild the next page is read from that generation,
// still kept, and is the very page it would have been; after two the door says that the
// directory was updated and goes back to the ZIP prompt: never a page of the wrong offsets
// and never a silently empty one.
TEST_F(RebuildLive, NextPageAfterARebuild) {
  door_.write_program_config(5);  // four entries a page
  std::vector<std::string> zips;
  for (const Query& q : queries_) {
    if (q.menu_state == MENU_ZIP) zips.push_back(q.text);
  }
  ASSERT_EQ(build("a.txt").status, 0);
  // For every ZIP list with a next page: its second page on version A, and two sessions
  // standing at its first page.
  std::vector<size_t> paging;
  std::map<size_t, std::string> second_page;
  for (size_t k = 0; k < zips.size(); ++k) {
    std::string one = "ONE." + std::to_string(k), two = "TWO." + std::to_string(k);
    for (const std::string& name : {one, two, std::string("REF")}) {
      door_.set_state_bytes(state_bytes(MENU_ZIP), name);
    }
    RunResult first = door_.run("REF", "1", {zips[k]});
    ASSERT_EQ(first.status, 1);
    if (first.out.find("<19>") == std::string::npos) continue;
    paging.push_back(k);
    second_page[k] = door_.run("REF", "1", {"A"}).out;
    ASSERT_EQ(door_.run("ONE-" + std::to_string(k), "1", {zips[k]}).out, first.out);
    ASSERT_EQ(door_.run("TWO-" + std::to_string(k), "1", {zips[k]}).out, first.out);
  }
  ASSERT_FALSE(paging.empty());
  ASSERT_EQ(build("b.txt").status, 0);
  for (size_t k : paging) {
    SCOPED_TRACE("ZIP " + zips[k] + " after one rebuild");
    RunResult next = door_.run("ONE-" + std::to_string(k), "1", {"A"});
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.out, second_page[k]);
  }
  ASSERT_EQ(build("a.txt").status, 0);
  for (size_t k : paging) {
    SCOPED_TRACE("ZIP " + zips[k] + " after two rebuilds");
    RunResult next = door_.run("TWO-" + std::to_string(k), "1", {"A"});
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.out, "<39>\n<17>\n");
    EXPECT_EQ(door_.state("TWO." + std::to_string(k)).menu_state, MENU_ZIP);
  }
  std::printf("%zu lists paged across rebuilds\n", paging.size());
}

// The first-name step searches on from where the last-name search stood, in the generation
// that search read: after one rebuild it finds the name there, after two it asks for the
// last name again.
TEST_F(RebuildLive, NameStepsAfterARebuildSearchOnInTheNamesGeneration) {
  ASSERT_EQ(build("a.txt").status, 0);
  std::string last, first;
  std::stringstream in(door_.read_file("a.txt"));
  for (std::string line; last.empty() && std::getline(in, line);) {
    std::vector<std::string> f = testing::split_text(line, '|');
    if (f.size() >= 9 && f[1] != ":" && !f[2].empty() && !f[3].empty()) {
      last = f[2];
      first = f[3];
    }
  }
  ASSERT_FALSE(last.empty());
  for (const char* name : {"ONE", "TWO", "REF"}) {
    door_.set_state_bytes(state_bytes(MENU_LAST_NAME), name);
    ASSERT_EQ(door_.run(name, "1", {last}).status, 1);
    ASSERT_EQ(door_.state(name).menu_state, MENU_FIRST_NAME) << name;
  }
  RunResult found = door_.run("REF", "1", {first});
  ASSERT_EQ(door_.state("REF").menu_state, MENU_INITIAL) << found.out;

  ASSERT_EQ(build("b.txt").status, 0);
  RunResult one = door_.run("ONE", "1", {first});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out, found.out);
  EXPECT_EQ(door_.state("ONE").menu_state, MENU_INITIAL);

  ASSERT_EQ(build("b.txt").status, 0);
  RunResult two = door_.run("TWO", "1", {first});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.out, "<39>\n<7>\n");
  EXPECT_EQ(door_.state("TWO").menu_state, MENU_LAST_NAME);
}

// A list's generation is known by a tag taken from its directory's identity. Once it is gone,
// a later build's new directory may be given the same identity by the file system (ext4 hands
// a removed directory's inode to a new one within a few builds); the next page must still
// find that the list's generation is gone, not read the new one at the old list's offsets.
TEST_F(RebuildLive, NextPageAfterANewGenerationTakesTheListsIdentity) {
  door_.write_program_config(5);  // four entries a page
  ASSERT_EQ(build("a.txt").status, 0);
  std::string zip;
  for (const Query& q : queries_) {
    if (q.menu_state != MENU_ZIP) continue;
    door_.set_state_bytes(state_bytes(MENU_ZIP), "LIST.0");
    RunResult first = door_.run("LIST-0", "1", {q.text});
    ASSERT_EQ(first.status, 1);
    if (first.out.find("<19>") != std::string::npos) {
      zip = q.text;
      break;
    }
  }
  ASSERT_FALSE(zip.empty()) << "no ZIP list with a second page";
  struct stat list_generation;
  ASSERT_EQ(stat(door_.path("db").c_str(), &list_generation), 0);
  // Builds of B and A in turn until version B is live in a directory with the identity the
  // list's generation had, two or more builds after the list was shown.
  bool reused = false;
  for (int built = 1; built <= 40 && !reused; ++built) {
    ASSERT_EQ(build(built % 2 == 1 ? "b.txt" : "a.txt").status, 0);
    struct stat live;
    ASSERT_EQ(stat(door_.path("db").c_str(), &live), 0);
    reused = built >= 2 && built % 2 == 1 && live.st_ino == list_generation.st_ino &&
             live.st_dev == list_generation.st_dev;
  }
  if (!reused) GTEST_SKIP() << "the file system gave no new directory the list's identity";
  RunResult next = door_.run("LIST-0", "1", {"A"});
  EXPECT_EQ(next.status, 1);
  EXPECT_EQ(next.out, "<39>\n<17>\n");
}

}  // namespace
}  // namespace keldrun
