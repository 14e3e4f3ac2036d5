// SPDX-License-Identifier: MIT
// POSIX side of running another program (see child_process.h): pipe, posix_spawn, waitpid.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/failure_channel.h"

// Starts a program, hands its standard output to a sink as it arrives, and returns its exit
// status. The calling thread does this in a fixed order: the pipes are made, the program is
// spawned, its output is read until the pipe ends, the program is waited for, and only then is the
// failure channel read. The helpers build the environment and clean up the pipes for run_program,
// which closes the descriptors it opened before each return.
extern char** environ;

namespace keldrun::platform {
namespace {

// The descriptor the program finds the failure channel on.
constexpr int kChannelDescriptor = 3;

// This process's environment with `changes` ("NAME=VALUE") set over it.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text = *entry;
    // The name keeps its "=", so a change to "PATH=" does not also drop an inherited "PATHS=".
    std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& change : changes) {
      if (change.compare(0, name.size(), name) == 0) replaced = true;
    }
    if (!replaced) entries.push_back(text);
  }
  entries.insert(entries.end(), changes.begin(), changes.end());
  return entries;
}

// An end that is -1 was never opened or is already gone, so a pair can be passed here at any
// stage.
void close_pair(int pair[2]) {
  if (pair[0] >= 0) close(pair[0]);
  if (pair[1] >= 0) close(pair[1]);
}

}  // namespace

int run_program(const std::vector<std::string>& args, const char* label, const OutputSink& output,
                const ChildSettings& settings, std::string* report) {
  if (report != nullptr) report->clear();
  if (args.empty()) return -1;
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  // The pointers reach into the strings of copies, which must stay unchanged until posix_spawn has
  // returned; envp depends on environment in the same way.
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> changes = settings.environment;
  if (settings.failure_channel) {
    changes.push_back(std::string(kFailureChannelVariable) + "=" +
                      std::to_string(kChannelDescriptor));
  }
  std::vector<std::string> environment = environment_with(changes);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // Text waiting in stdio's buffer would otherwise come out after whatever a sink writes straight
  // to the descriptor.
  std::fflush(stdout);
  int relay[2] = {-1, -1};
  int channel[2] = {-1, -1};
  if (pipe2(relay, O_CLOEXEC) != 0) return -1;
  if (settings.failure_channel && pipe2(channel, O_CLOEXEC) != 0) {
    close_pair(relay);
    return -1;
  }
  int null_input = -1;
  if (settings.input_from_null) {
    null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_input < 0) {
      close_pair(relay);
      close_pair(channel);
      return -1;
    }
  }
  // The descriptors the program gets sit above the numbers they are copied to, so that no
  // copy lands on a descriptor another copy still reads from.
  for (int* fd : {&relay[1], &channel[1], &null_input}) {
    // A channel end on 0, for example, would be overwritten by the null input before it was copied
    // to 3; it moves to 4 or above instead.
    if (*fd >= 0 && *fd <= kChannelDescriptor) {
      int moved = fcntl(*fd, F_DUPFD_CLOEXEC, kChannelDescriptor + 1);
      close(*fd);
      *fd = moved;
      if (moved < 0) {
        close_pair(relay);
        close_pair(channel);
        if (null_input >= 0) close(null_input);
        return -1;
      }
    }
  }
  // posix_spawn rather than fork: the tool's address space is not copied for every run.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry close-on-exec, so they stay open in the program while the
  // originals close.
  posix_spawn_file_actions_adddup2(&actions, relay[1], STDOUT_FILENO);
  if (null_input >= 0) posix_spawn_file_actions_adddup2(&actions, null_input, STDIN_FILENO);
  if (channel[1] >= 0) posix_spawn_file_actions_adddup2(&actions, channel[1], kChannelDescriptor);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGHUP);
  // A blocked or ignored signal stays so across exec, hence the empty mask and the explicit
  // defaults.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int spawn_error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawn_error != 0) {
    close_pair(relay);
    close_pair(channel);
    if (null_input >= 0) close(null_input);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", label, argv[0], std::strerror(spawn_error));
    return 127;
  }
  // While this process held a write end, the reads below would never see the end of the pipe.
  close(relay[1]);
  if (channel[1] >= 0) close(channel[1]);
  if (null_input >= 0) close(null_input);
  char buffer[4096];
  while (true) {
    ssize_t got = read(relay[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output(buffer, static_cast<std::size_t>(got));
  }
  close(relay[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      if (channel[0] >= 0) close(channel[0]);
      return -1;
    }
  }
  if (channel[0] >= 0) {
    // The program has ended: the pipe holds all it wrote (a report is far below a pipe's room).
    while (true) {
      ssize_t got = read(channel[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (report != nullptr) report->append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
  }
  // Exit code 3 gives 3; death by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace keldrun::platform
