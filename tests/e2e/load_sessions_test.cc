// SPDX-License-Identifier: MIT
// Load: 64 sessions of 50 typed lines each run at the same time through `keldrun-admin host`
// on one door installation (one state directory, one database directory). Every session
// must produce exactly the transcript and the final state file that it produces when it runs
// alone: sessions share nothing but the read-only files, so load must not change an answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

constexpr int kSessions = 64;
constexpr int kLinesPerSession = 50;

struct Pools {
  std::vector<std::string> calls, last_names, first_names, initials, states, cities, zips;
};

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

// A line the host would end the session on, from any state: "B" and "M" leave, and "F" leaves
// the main menu; in the main menu and the two list states any line is read as a command.
bool ends_a_session(const std::string& line) {
  char first = static_cast<char>(line.empty() ? 0 : line[0] & ~0x20);
  return line.empty() || first == 'B' || first == 'M' || first == 'F';
}

Pools pools_from(const std::string& records) {
  Pools pools;
  std::stringstream in(records);
  std::string line;
  auto add = [](std::vector<std::string>& pool, const std::string& value) {
    if (!ends_a_session(value) && value.find(' ') == std::string::npos && pool.size() < 400) {
      pool.push_back(value);
    }
  };
  while (std::getline(in, line)) {
    std::vector<std::string> f = split(line, '|');
    if (f.size() < 9) continue;
    add(pools.calls, f[0]);
    add(pools.last_names, f[2]);
    add(pools.first_names, f[3]);
    add(pools.initials, f[4]);
    add(pools.states, f[7]);
    add(pools.cities, f[6]);
    add(pools.zips, f[8]);
  }
  return pools;
}

// Session n's 50 lines: menu commands and search texts from the sample, mixed by a small
// generator seeded with n, so that each session walks its own way through the menus.
std::string session_script(int n, const Pools& pools) {
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(n + 1);
  auto next = [&x]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  auto pick = [&](const std::vector<std::string>& pool) {
    return pool.empty() ? std::string("X") : pool[next() % pool.size()];
  };
  static const char* const kCommands[] = {"C", "N", "S", "Z", "A", "A", "H", "?", "X", "1"};
  std::string script;
  for (int i = 0; i < kLinesPerSession; ++i) {
    std::string line;
    switch (next() % 10) {
      case 0:
      case 1:
        line = kCommands[next() % (sizeof kCommands / sizeof *kCommands)];
        break;
      case 2:
        line = pick(pools.calls);
        break;
      case 3:
        line = pick(pools.last_names);
        break;
      case 4:
        line = pick(pools.first_names);
        break;
      case 5:
        line = pick(pools.initials);
        break;
      case 6:
        line = pick(pools.states);
        break;
      case 7:
        line = pick(pools.cities);
        break;
      case 8:
        line = pick(pools.zips);
        break;
      default:
        line = "A";
        break;
    }
    if (ends_a_session(line)) line.assign(1, 'A');
    script += line + "\n";
  }
  return script;
}

class LoadSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult sample =
        door_.admin({"sample", "--records", "3000", "--seed", "7", door_.path("sample")});
    ASSERT_EQ(sample.status, 0) << sample.err;
    RunResult built = door_.admin({"build", door_.path("sample/records.txt"), door_.path("db")});
    ASSERT_EQ(built.status, 0) << built.err;
    RunResult wp =
        door_.admin({"whitepages", door_.path("sample/whitepages.txt"), door_.path("host")});
    ASSERT_EQ(wp.status, 0) << wp.err;
    // The real catalogue, so that transcripts carry the host and user macros too.
    std::filesystem::copy_file(std::string(KELDRUN_SOURCE_DIR) + "/data/catalogues/english.cat",
                               door_.path("cat/test.cat"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_symlink(KELDRUN_DOOR_PATH, door_.door_argv0());
    pools_ = pools_from(door_.read_file("sample/records.txt"));
    ASSERT_FALSE(pools_.calls.empty());
    for (int n = 0; n < kSessions; ++n) {
      door_.write_file("scripts/" + std::to_string(n), session_script(n, pools_));
    }
    std::filesystem::create_directories(door_.path("out"));
  }

  std::string session_name(int n) const { return "QX1ZZ-" + std::to_string(n); }
  std::string state_file(int n) const { return "state/QX1ZZ." + std::to_string(n); }

  pid_t start_session(int n, const std::string& tag) {
    return testing::spawn_to_files(
        KELDRUN_ADMIN_PATH,
        {KELDRUN_ADMIN_PATH, "host", "--door", door_.door_argv0(), "--session", session_name(n),
         "--record", "0", "--script", door_.path("scripts/" + std::to_string(n))},
        door_.path("out/" + tag + std::to_string(n)),
        door_.path("out/" + tag + std::to_string(n) + ".err"));
  }

  DoorFixture door_;
  Pools pools_;
};

TEST_F(LoadSessions, ConcurrentSessionsAnswerAsTheyDoAlone) {
  // Alone: one session after the other.
  std::vector<std::string> transcripts(kSessions), states(kSessions);
  for (int n = 0; n < kSessions; ++n) {
    pid_t pid = start_session(n, "alone");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(testing::wait_status(pid), 0)
        << door_.read_file("out/alone" + std::to_string(n) + ".err");
    transcripts[n] = door_.read_file("out/alone" + std::to_string(n));
    states[n] = door_.read_file(state_file(n));
    ASSERT_EQ(states[n].size(), 98u);
  }
  // The sessions do use the whole menu tree: searches of every kind answered.
  std::string all;
  for (const std::string& t : transcripts) all += t;
  for (const char* seen : {"Licensed:", "White pages:"}) {
    EXPECT_NE(all.find(seen), std::string::npos) << seen;
  }

  // Together: all 64 at once, on the same directories.
  for (int n = 0; n < kSessions; ++n) door_.remove(state_file(n));
  std::vector<pid_t> pids;
  for (int n = 0; n < kSessions; ++n) {
    pids.push_back(start_session(n, "together"));
    ASSERT_GT(pids.back(), 0);
  }
  std::vector<int> statuses;
  for (pid_t pid : pids) statuses.push_back(testing::wait_status(pid));
  for (int n = 0; n < kSessions; ++n) {
    SCOPED_TRACE("session " + session_name(n));
    EXPECT_EQ(statuses[n], 0) << door_.read_file("out/together" + std::to_string(n) + ".err");
    EXPECT_EQ(door_.read_file("out/together" + std::to_string(n)), transcripts[n]);
    EXPECT_EQ(door_.read_file(state_file(n)), states[n]);
    EXPECT_EQ(door_.read_file("out/together" + std::to_string(n) + ".err"),
              door_.read_file("out/alone" + std::to_string(n) + ".err"));
  }
}

}  // namespace
}  // namespace keldrun
