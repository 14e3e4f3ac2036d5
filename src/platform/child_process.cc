// POSIX side of running another program (see child_process.h): pipe, fork, execv, waitpid.
#include "platform/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace keldrun::platform {

int run_program(const std::vector<std::string>& args, const char* label, const OutputSink& output) {
  if (args.empty()) return -1;
  // execv takes writable char pointers ending in a null, so argv points into these copies, which
  // must stay unchanged until then.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  int relay[2];
  if (pipe(relay) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(relay[0]);
    close(relay[1]);
    return -1;
  }
  if (pid == 0) {
    close(relay[0]);
    // _exit skips the stdio buffers inherited from the parent, which exit would flush again.
    if (dup2(relay[1], STDOUT_FILENO) < 0) _exit(127);
    close(relay[1]);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "%s: cannot start %s: %s\n", label, argv[0], std::strerror(errno));
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(relay[1]);
  char buffer[4096];
  while (true) {
    ssize_t got = read(relay[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output(buffer, static_cast<std::size_t>(got));
  }
  close(relay[0]);
  int status = 0;
  // Reaped only after the pipe is drained, since a child blocked on a full pipe would never exit.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace keldrun::platform
