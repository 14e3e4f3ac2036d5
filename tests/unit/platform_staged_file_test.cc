// SPDX-License-Identifier: MIT
// Files written in one step: the target is replaced whole or not at all, and no temporary
// file is left behind, whatever happens before the commit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/staged_file.h"
#include "temp_dir_test.h"

namespace keldrun::platform {
namespace {

namespace fs = std::filesystem;

class StagedFileTest : public testing::TempDirTest {};

// More than the writer's buffer, so that the bytes reach the file in several writes.
std::string large_text() {
  std::string text;
  for (int line = 0; text.size() < (3u << 20); ++line)
    text += "line " + std::to_string(line) + "\n";
  return text;
}

TEST_F(StagedFileTest, CommitReplacesTheTargetWhole) {
  put("out.txt", std::string(5 << 20, 'x'));  // longer than the new contents
  const std::string text = large_text();
  StagedFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir_, "out.txt", error)) << error;
  for (std::size_t at = 0; at < text.size(); at += 100000) {
    ASSERT_TRUE(
        file.write(text.data() + at, std::min<std::size_t>(100000, text.size() - at), error));
  }
  EXPECT_EQ(contents("out.txt"), std::string(5 << 20, 'x'));  // untouched until the commit
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(contents("out.txt"), text);
  EXPECT_EQ(file.bytes_written(), text.size());
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  struct stat info;
  ASSERT_EQ(stat(path("out.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // readable by the door under another user
}

// Parts written at their offsets by threads of their own, of the buffer's size and more and
// of a few bytes, make the file; a write of the buffer's size or more that finds the buffer
// empty goes out as it is, between buffered ones.
TEST_F(StagedFileTest, PartsWrittenAtTheirOffsetsByThreadsAndLargeWritesMakeTheFile) {
  const std::string text = large_text();
  StagedFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir_, "parts.txt", error)) << error;
  const std::size_t cuts[] = {0, 3, StagedFile::kLargeWrite + 7, text.size() / 2, text.size()};
  std::vector<std::thread> writers;
  std::vector<std::string> errors(4);
  std::vector<char> ok(4, 0);
  for (std::size_t part = 0; part + 1 < std::size(cuts); ++part) {
    writers.emplace_back([&, part] {
      ok[part] = file.write_at(text.data() + cuts[part], cuts[part + 1] - cuts[part], cuts[part],
                               errors[part]);
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (std::size_t part = 0; part < ok.size(); ++part) EXPECT_TRUE(ok[part]) << errors[part];
  file.written_to(text.size());
  ASSERT_TRUE(file.write("tail", 4, error)) << error;
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(contents("parts.txt"), text + "tail");
  EXPECT_EQ(file.bytes_written(), text.size() + 4);

  StagedFile large;
  ASSERT_TRUE(large.open(dir_, "large.txt", error)) << error;
  const std::string block(StagedFile::kLargeWrite, 'b');
  ASSERT_TRUE(large.write(block.data(), block.size(), error));  // straight to the file
  ASSERT_TRUE(large.write("ab", 2, error));                     // buffered
  ASSERT_TRUE(large.write(block.data(), block.size(), error));  // after what is buffered
  ASSERT_TRUE(large.commit(error)) << error;
  EXPECT_EQ(contents("large.txt"), block + "ab" + block);
}

TEST_F(StagedFileTest, OpenByPathAndAnEmptyFile) {
  StagedFile file;
  std::string error;
  ASSERT_TRUE(file.open(path("empty.txt"), error)) << error;
  EXPECT_EQ(file.final_path(), path("empty.txt"));
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(names(), std::vector<std::string>{"empty.txt"});
  EXPECT_EQ(contents("empty.txt"), "");
}

TEST_F(StagedFileTest, NothingLeftWhenDestroyedBeforeTheCommit) {
  put("out.txt", "old\n");
  {
    StagedFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir_, "out.txt", error)) << error;
    ASSERT_TRUE(file.write("new\n", 4, error));
    ASSERT_TRUE(file.finish(error));
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});  // the new file has no name yet
  }
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(contents("out.txt"), "old\n");
}

// A writer killed at any moment before its commit leaves no file behind; one killed between
// the link and the rename leaves ".NAME.keldrun-new", which the next commit replaces.
TEST_F(StagedFileTest, AKilledWriterLeavesNothingAndAStaleLinkNameIsReplaced) {
  put("out.txt", "old\n");
  const std::string text = large_text();
  auto write_and_die = [&] {
    StagedFile file;
    std::string error;
    if (!file.open(dir_, "out.txt", error) || !file.write(text.data(), text.size(), error) ||
        !file.finish(error)) {
      std::_Exit(2);
    }
    std::raise(SIGKILL);
  };
  EXPECT_EXIT(write_and_die(), ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(contents("out.txt"), "old\n");

  put(".out.txt.keldrun-new", "left by a killed commit");
  StagedFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir_, "out.txt", error)) << error;
  ASSERT_TRUE(file.write("new\n", 4, error));
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(contents("out.txt"), "new\n");
}

TEST_F(StagedFileTest, TwoWritersOfOneTargetGetTheirOwnTemporaryFiles) {
  StagedFile first, second;
  std::string error;
  ASSERT_TRUE(first.open(dir_, "out.txt", error));
  ASSERT_TRUE(second.open(dir_, "out.txt", error));
  ASSERT_TRUE(first.write("first\n", 6, error));
  ASSERT_TRUE(second.write("second\n", 7, error));
  ASSERT_TRUE(first.commit(error));
  ASSERT_TRUE(second.commit(error));
  EXPECT_EQ(contents("out.txt"), "second\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(StagedFileTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
  std::string error;
  {
    StagedFile file;
    EXPECT_FALSE(file.open(path("missing"), "out.txt", error));
    EXPECT_EQ(error.rfind(path("missing") + "/out.txt: cannot create a temporary file: ", 0), 0u)
        << error;
  }
  // A directory in the target's place: the rename fails and the temporary file goes.
  fs::create_directory(path("taken"));
  put("taken/inside", "kept");
  {
    StagedFile file;
    ASSERT_TRUE(file.open(dir_, "taken", error));
    ASSERT_TRUE(file.write("new", 3, error));
    EXPECT_FALSE(file.commit(error));
    EXPECT_EQ(error.rfind(path("taken") + ": cannot rename into place: ", 0), 0u) << error;
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
  }
  EXPECT_EQ(contents("taken/inside"), "kept");
}

TEST_F(StagedFileTest, AWriteThatFailsLeavesNothing) {
  put("out.txt", "old\n");
  // A file-size limit makes the writes past it fail (EFBIG, with the signal ignored); the
  // child process of the death test keeps the limit to itself.
  auto write_past_the_limit = [this] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string text = large_text();
    std::string error;
    bool failed = false;
    {
      StagedFile file;
      if (!file.open(dir_, "out.txt", error)) std::exit(2);
      failed = !file.write(text.data(), text.size(), error) || !file.commit(error);
    }
    bool reported = error.find(": cannot write: ") != std::string::npos;
    bool untouched =
        names() == std::vector<std::string>{"out.txt"} && contents("out.txt") == "old\n";
    std::exit(failed && reported && untouched ? 0 : 1);
  };
  EXPECT_EXIT(write_past_the_limit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StagedFileTest, ASetGoesIntoPlaceOnlyWhenEveryFileIsComplete) {
  std::string error;
  {
    StagedFile written, never_opened;
    ASSERT_TRUE(written.open(dir_, "a.dat", error));
    ASSERT_TRUE(written.write("a", 1, error));
    EXPECT_FALSE(commit_all({&written, &never_opened}, dir_, error));
  }
  EXPECT_TRUE(names().empty());
  StagedFile a, b;
  ASSERT_TRUE(a.open(dir_, "a.dat", error));
  ASSERT_TRUE(b.open(dir_, "b.dat", error));
  ASSERT_TRUE(a.write("a", 1, error));
  ASSERT_TRUE(b.write("bb", 2, error));
  ASSERT_TRUE(commit_all({&a, &b}, dir_, error)) << error;
  EXPECT_EQ(names(), (std::vector<std::string>{"a.dat", "b.dat"}));
  EXPECT_EQ(contents("a.dat"), "a");
  EXPECT_EQ(contents("b.dat"), "bb");
}

}  // namespace
}  // namespace keldrun::platform
