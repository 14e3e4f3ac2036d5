// SPDX-License-Identifier: MIT
// The generations of a database directory: the switch to a new generation never makes live
// a tag the lock file remembers, whatever identity the file system gave its directory; it
// moves the replaced previous generation out of its name before deleting it; a rollback
// takes only a complete previous generation; a switch cut off at any of its renames is ended
// by the next command; and the lock file is used only when writing it can change no other file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/directory_generation.h"
#include "platform/file.h"

namespace keldrun::platform {
namespace {

TEST(GenerationSwitch, TheParentOfAPathHoldsItsSiblings) {
  struct Case {
    const char* path;
    const char* parent;
  };
  const Case cases[] = {
      {"db", "."}, {"/db", "/"}, {"/srv/bbs/db", "/srv/bbs"}, {"bbs/db", "bbs"}, {"./db", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(parent_of(c.path), c.parent) << c.path;
}

TEST(GenerationSwitch, TheNewGenerationsTagIsNoneTheLockFileRemembers) {
  char pattern[] = "/tmp/kd-generation-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string dir = root + "/db";
  std::filesystem::create_directory(dir);
  std::filesystem::create_directory(dir + ".keldrun-staging");
  std::ofstream(dir + ".keldrun-staging/tarvo1.dat") << "new\n";
  // The staging directory's tag as it stands, remembered as if a removed generation had had
  // it (a file system handing a removed directory's identity to a new one).
  const uint16_t staged = directory_tag((dir + ".keldrun-staging/").c_str(), Generation::kLive);
  ASSERT_NE(staged, 0);
  const unsigned char remembered[2] = {static_cast<unsigned char>(staged & 0xFF),
                                       static_cast<unsigned char>(staged >> 8)};
  std::ofstream(dir + ".keldrun-lock", std::ios::binary)
      .write(reinterpret_cast<const char*>(remembered), 2);

  std::string error;
  std::string warning;
  ASSERT_TRUE(switch_to_staging(dir, error, warning)) << error;
  EXPECT_EQ(warning, "");
  const uint16_t live = directory_tag((dir + "/").c_str(), Generation::kLive);
  EXPECT_NE(live, 0);
  EXPECT_NE(live, staged);
  std::ifstream in(dir + "/tarvo1.dat");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "new");
  std::filesystem::remove_all(root);
}

const char* const kFiles[] = {"one.dat", "two.dat"};
const GenerationFiles kGeneration{kFiles, 2};

// A scratch directory with a database directory path in it.
class Generations : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kd-generations-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/db";
    std::ofstream(dir_ + ".keldrun-lock");  // as a build's lock leaves it
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A complete generation at `path` whose files hold `mark`.
  void make_generation(const std::string& path, const std::string& mark) const {
    std::filesystem::create_directory(path);
    for (const char* name : kFiles) std::ofstream(path + "/" + name) << mark << "\n";
  }
  // What the generation at `path` holds: the mark of its first file, or "" when none.
  static std::string mark_of(const std::string& path) {
    std::ifstream in(path + "/one.dat");
    std::string line;
    std::getline(in, line);
    return line;
  }
  // The names in the scratch directory beside the database directory.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }
  // A staging directory holding `mark`, switched in.
  void switch_in(const std::string& mark) const {
    make_generation(dir_ + ".keldrun-staging", mark);
    std::string error, warning;
    ASSERT_TRUE(switch_to_staging(dir_, error, warning)) << error;
    ASSERT_EQ(warning, "");
  }

  std::string root_;
  std::string dir_;
};

TEST_F(Generations, ASwitchKeepsTheReplacedGenerationAndRemovesTheOneBefore) {
  switch_in("first");
  switch_in("second");
  switch_in("third");
  EXPECT_EQ(mark_of(dir_), "third");
  EXPECT_EQ(mark_of(dir_ + ".keldrun-previous"), "second");
  EXPECT_EQ(names(), (std::set<std::string>{"db", "db.keldrun-previous", "db.keldrun-lock"}));
}

// What makes a generation incomplete, each reported with the path at fault. Other regular
// files beside the set are allowed.
TEST_F(Generations, OnlyACompleteGenerationIsComplete) {
  const std::string g = root_ + "/g";
  struct Case {
    const char* what;
    void (*spoil)(const std::string& g);
    const char* reason;  // "" when complete
  };
  const Case cases[] = {
      {"complete", [](const std::string&) {}, ""},
      {"with a file besides",
       [](const std::string& g) { std::ofstream(g + "/build-info.txt") << "x\n"; }, ""},
      {"a file missing", [](const std::string& g) { std::filesystem::remove(g + "/two.dat"); },
       "/g/two.dat: missing"},
      {"a file a directory",
       [](const std::string& g) {
         std::filesystem::remove(g + "/one.dat");
         std::filesystem::create_directory(g + "/one.dat");
       },
       "/g/one.dat: not a regular file"},
      {"a file a symbolic link",
       [](const std::string& g) {
         std::filesystem::rename(g + "/two.dat", g + "/../elsewhere.dat");
         std::filesystem::create_symlink("../elsewhere.dat", g + "/two.dat");
       },
       "/g/two.dat: not a regular file"},
      {"the directory a symbolic link",
       [](const std::string& g) {
         std::filesystem::rename(g, g + "-real");
         std::filesystem::create_directory_symlink(g + "-real", g);
       },
       "/g: a symbolic link, not a generation of its own"},
      {"the directory a file",
       [](const std::string& g) {
         std::filesystem::remove_all(g);
         std::ofstream(g) << "x\n";
       },
       "/g: not a directory"},
      {"the directory missing", [](const std::string& g) { std::filesystem::remove_all(g); },
       "/g: cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* leftover : {"/g", "/g-real", "/elsewhere.dat"}) {
      std::filesystem::remove_all(root_ + leftover);
    }
    make_generation(g, "g");
    c.spoil(g);
    std::string reason = incomplete_generation(g, kGeneration);
    EXPECT_EQ(reason, c.reason[0] ? root_ + c.reason : "");
  }
}

// A rollback onto a previous generation that is not complete refuses with the reason and
// changes nothing; onto a complete one it exchanges the two.
TEST_F(Generations, RollbackTakesOnlyACompletePreviousGeneration) {
  switch_in("old");
  switch_in("new");
  std::filesystem::remove(dir_ + ".keldrun-previous/two.dat");
  std::string error;
  EXPECT_FALSE(switch_to_previous(dir_, kGeneration, error));
  EXPECT_EQ(error, dir_ +
                       ".keldrun-previous/two.dat: missing; the previous generation is not "
                       "complete; " +
                       dir_ + " is unchanged");
  EXPECT_EQ(mark_of(dir_), "new");
  EXPECT_EQ(mark_of(dir_ + ".keldrun-previous"), "old");

  std::ofstream(dir_ + ".keldrun-previous/two.dat") << "old\n";
  error.clear();
  EXPECT_TRUE(switch_to_previous(dir_, kGeneration, error)) << error;
  EXPECT_EQ(mark_of(dir_), "old");
  EXPECT_EQ(mark_of(dir_ + ".keldrun-previous"), "new");

  std::filesystem::remove_all(dir_ + ".keldrun-previous");
  EXPECT_FALSE(switch_to_previous(dir_, kGeneration, error));
  EXPECT_EQ(error, dir_ + ": no previous generation to switch back to");
}

// A switch cut off after each of its renames, laid out by hand, and what the next command's
// clearing leaves: the live generation is never touched, a new generation that was never made
// live is removed, the generation a switch replaced becomes the previous one, and a generation
// half removed is removed.
TEST_F(Generations, TheNextCommandEndsASwitchCutOffAtAnyStep) {
  struct Case {
    const char* when;
    bool exchanged;        // the new generation is live
    bool previous_moved;   // the old previous generation is under the removing name
    const char* live;      // what stays live
    const char* previous;  // what is previous afterwards ("" for none)
  };
  const Case cases[] = {
      {"after the rename to the next name", false, false, "live", "previous"},
      {"after the exchange", true, false, "new", "live"},
      {"after the old previous generation was moved", true, true, "new", "live"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
    std::ofstream(dir_ + ".keldrun-lock");
    switch_in("previous");
    switch_in("live");
    // The switch's first step: the staging directory gets a fresh tag, remembered as the
    // newest; here the new generation's directory is made and its tag remembered by hand.
    make_generation(dir_ + ".keldrun-next", "new");
    const uint16_t tag = directory_tag((dir_ + ".keldrun-next/").c_str(), Generation::kLive);
    std::string lock;
    {
      std::ifstream in(dir_ + ".keldrun-lock", std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      lock = bytes.str();
    }
    lock.insert(0, std::string{static_cast<char>(tag & 0xFF), static_cast<char>(tag >> 8)});
    std::ofstream(dir_ + ".keldrun-lock", std::ios::binary | std::ios::trunc) << lock;
    if (c.exchanged) {
      std::filesystem::rename(dir_, root_ + "/swap");
      std::filesystem::rename(dir_ + ".keldrun-next", dir_);
      std::filesystem::rename(root_ + "/swap", dir_ + ".keldrun-next");
    }
    if (c.previous_moved) {
      std::filesystem::rename(dir_ + ".keldrun-previous", dir_ + ".keldrun-removing");
      std::filesystem::remove(dir_ + ".keldrun-removing/one.dat");  // half removed
    }
    std::string error;
    ASSERT_TRUE(clear_leftovers(dir_, error)) << error;
    EXPECT_EQ(mark_of(dir_), c.live);
    EXPECT_EQ(mark_of(dir_ + ".keldrun-previous"), c.previous);
    EXPECT_EQ(incomplete_generation(dir_ + ".keldrun-previous", kGeneration), "");
    EXPECT_EQ(names(), (std::set<std::string>{"db", "db.keldrun-previous", "db.keldrun-lock"}));
  }
}

// A file planted under the lock file's name that is not a regular file of this user's alone
// is refused, and never written: a hard link to another file, a symbolic link, a FIFO.
TEST_F(Generations, TheLockFileIsNeverWrittenThroughALink) {
  const std::string victim = root_ + "/victim";
  const std::string lock = dir_ + ".keldrun-lock";
  const std::string victim_bytes(1000, 'v');
  struct Case {
    const char* what;
    void (*plant)(const std::string& victim, const std::string& lock);
    const char* reason;
  };
  const Case cases[] = {
      {"a hard link",
       [](const std::string& victim, const std::string& lock) {
         ASSERT_EQ(link(victim.c_str(), lock.c_str()), 0);
       },
       "it has 2 names (a hard link to another file)"},
      {"a symbolic link",
       [](const std::string& victim, const std::string& lock) {
         std::filesystem::create_symlink(victim, lock);
       },
       "it is a symbolic link"},
      {"a FIFO",
       [](const std::string&, const std::string& lock) {
         ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
       },
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lock);
    std::ofstream(victim, std::ios::trunc) << victim_bytes;
    c.plant(victim, lock);
    DirectoryLock directory_lock;
    std::string error;
    EXPECT_EQ(directory_lock.lock(dir_, false, error), DirectoryLock::Result::kFailed);
    EXPECT_NE(error.find(lock + ": not used as the lock file: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("remove it while no build of " + dir_ + " runs"), std::string::npos)
        << error;
    // The switch, which remembers tags in the lock file, leaves the victim alone too.
    make_generation(dir_ + ".keldrun-staging", "new");
    std::string warning;
    EXPECT_TRUE(switch_to_staging(dir_, error, warning)) << error;
    std::ifstream in(victim);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), victim_bytes);
  }
}

}  // namespace
}  // namespace keldrun::platform
