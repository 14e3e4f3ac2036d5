// SPDX-License-Identifier: MIT
// keldrun-admin check's progress bar: drawn on standard error when that is a terminal (a
// pseudo-terminal here), never with --no-progress, and never into a file or pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

struct TerminalRun {
  std::string terminal;  // what reached standard error, a pseudo-terminal
  int status = -1;
};

// Runs keldrun-admin with `args` in `dir`, standard error on a pseudo-terminal and standard
// output on /dev/null.
TerminalRun run_with_terminal(const std::vector<std::string>& args, const std::string& dir) {
  TerminalRun result;
  // Close-on-exec: the program run gets the terminal as its standard error only.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return result;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return result;
  }
  // Opened before the fork, so that the master never reads the end of a terminal that the
  // child has not opened yet.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    close(master);
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(slave);
    close(master);
    return result;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (slave < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    std::vector<char*> argv;
    std::string program = KELDRUN_ADMIN_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  char buffer[4096];
  while (true) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the child and its terminal are gone
    result.terminal.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CheckProgress, BarOnATerminalOnlyAndNotWithNoProgress) {
  DoorFixture door;
  std::string records;
  for (int i = 0; i < 300; ++i) {
    records += std::string("K") + std::to_string(i % 10) + "A" +
               std::string(1, char('A' + i / 10 % 26)) + std::string(1, char('A' + i % 26)) +
               "|E|NAME" + std::to_string(i) + "|FIRST||1 ST|CITY|TX|75001||||||\n";
  }
  ASSERT_EQ(door.build_directory(records).status, 0);
  TerminalRun shown = run_with_terminal({"check", "db"}, door.root());
  EXPECT_EQ(shown.status, 0);
  for (const char* name : {"tarvo1.dat", "tarvo2.dat", "tarvo3.dat", "tarvo4.dat"}) {
    EXPECT_NE(shown.terminal.find(std::string("\r") + name + " ["), std::string::npos)
        << shown.terminal;
  }
  EXPECT_NE(shown.terminal.find("] 100%"), std::string::npos) << shown.terminal;
  TerminalRun quiet = run_with_terminal({"check", "--no-progress", "db"}, door.root());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.terminal, "");
  // Standard error not a terminal: no bar either.
  testing::RunResult piped = door.admin({"check", "db"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace keldrun
