// POSIX side of running another program (see child_process.h): pipe, fork, execve, waitpid.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/failure_channel.h"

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
  pid_t pid = fork();
  if (pid < 0) {
    close_pair(relay);
    close_pair(channel);
    if (null_input >= 0) close(null_input);
    return -1;
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (dup2(relay[1], STDOUT_FILENO) < 0) _exit(127);
    if (null_input >= 0 && dup2(null_input, STDIN_FILENO) < 0) _exit(127);
    if (channel[1] >= 0) {
      // dup2 onto the same number would keep close-on-exec; a copy elsewhere first avoids it.
      int spare = fcntl(channel[1], F_DUPFD, kChannelDescriptor + 1);
      if (spare < 0 || dup2(spare, kChannelDescriptor) < 0) _exit(127);
      close(spare);
    }
    execve(argv[0], argv.data(), envp.data());
    std::fprintf(stderr, "%s: cannot start %s: %s\n", label, argv[0], std::strerror(errno));
    _exit(127);
  }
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace keldrun::platform
