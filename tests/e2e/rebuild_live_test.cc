// Rebuild while live: `keldrun-admin build` replaces the database directory over and over,
// switching between two versions of the same records (the second has every street changed),
// while door runs look call signs and ZIP codes up in it. Each run must end normally and
// print what it prints on one of the two versions, or, when it met files of both versions,
// an answer made only of whole lines of them: never a crash, never a record made of parts of
// both, never a half-written line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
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
  unsigned char bytes[kStateFileSize];
  encode_session_state(state, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kStateFileSize);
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
          // While the builder renames the new files in one by one, a run can open an index
          // of one version and a database of the other, or the database twice in different
          // versions. Its answer may then miss records, but every line it prints is a whole
          // line of one version, and it ends with a prompt.
          ++missed;
          std::set<std::string> whole = {"<30>", "<35>"};
          for (const std::string& answer : answers[q]) {
            for (const std::string& l : testing::split_text(answer, '\n')) whole.insert(l);
          }
          std::vector<std::string> lines = testing::split_text(out, '\n');
          ASSERT_GE(lines.size(), 2u) << out;
          EXPECT_EQ(lines.back(), "") << out;  // the output ends with a line end
          const std::string& prompt = lines[lines.size() - 2];
          EXPECT_TRUE(prompt == "<5>" || prompt == "<17>" || prompt == "<19>") << out;
          for (size_t l = 0; l + 2 < lines.size(); ++l) {
            EXPECT_EQ(whole.count(lines[l]), 1u)
                << "not a whole line of either version: [" << lines[l] << "] in\n"
                << out;
          }
        }
      }
    }
    ASSERT_EQ(builder_status, 0) << door_.read_file("build.out");
  }
  // The door runs did overlap the builds.
  EXPECT_GT(during_builds, kRebuilds);
  std::printf("%d door runs, %d waves while a build was running, %d answers of neither version\n",
              runs, during_builds, missed);
}

// A list in progress when the directory is rebuilt: the stored offset of the next page was
// taken in the old file. The next page, read from the new file, still shows whole lines.
TEST_F(RebuildLive, NextPageAfterARebuild) {
  door_.write_program_config(5);  // four entries a page
  std::vector<std::string> zips;
  for (const Query& q : queries_) {
    if (q.menu_state == MENU_ZIP) zips.push_back(q.text);
  }
  std::set<std::string> whole_lines;
  // Every line each ZIP list shows, page by page, on the version built last.
  auto collect_lines = [&]() {
    for (const std::string& zip : zips) {
      door_.set_state_bytes(state_bytes(MENU_ZIP), "PAGER");
      RunResult r = door_.run("PAGER", "1", {zip});
      for (int page = 0; page < 10 && r.status == 1; ++page) {
        for (const std::string& l : testing::split_text(r.out, '\n')) whole_lines.insert(l);
        r = door_.run("PAGER", "1", {"A"});
      }
    }
  };
  ASSERT_EQ(build("a.txt").status, 0);
  collect_lines();
  std::vector<size_t> paging;  // the ZIP lists that have a next page
  for (size_t k = 0; k < zips.size(); ++k) {
    door_.set_state_bytes(state_bytes(MENU_ZIP), "LIVE." + std::to_string(k));
    RunResult first = door_.run(session(static_cast<int>(k)), "1", {zips[k]});
    ASSERT_EQ(first.status, 1);
    if (first.out.find("<19>") != std::string::npos) paging.push_back(k);
  }
  ASSERT_FALSE(paging.empty());
  ASSERT_EQ(build("b.txt").status, 0);
  collect_lines();
  int lines_shown = 0;
  for (size_t k : paging) {
    SCOPED_TRACE("ZIP " + zips[k]);
    RunResult next = door_.run(session(static_cast<int>(k)), "1", {"A"});
    lines_shown += static_cast<int>(testing::split_text(next.out, '\n').size()) - 2;
    EXPECT_EQ(next.status, 1) << next.out;
    for (const std::string& l : testing::split_text(next.out, '\n')) {
      EXPECT_EQ(whole_lines.count(l), 1u) << "not a whole line: [" << l << "] in\n" << next.out;
    }
  }
  std::printf("%zu lists paged across a rebuild, %d lines shown\n", paging.size(), lines_shown);
}

}  // namespace
}  // namespace keldrun
