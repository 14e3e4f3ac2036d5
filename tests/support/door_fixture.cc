// SPDX-License-Identifier: MIT
// Temporary door installations and process runs for end-to-end tests.
#include "door_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Builds a throwaway installation under /tmp and runs the door and the admin tool in it as child
// processes. The constructor lays down the directories and files, the helpers replace or read them
// by path relative to the root, and the destructor deletes the tree. Door and admin runs end in
// run_program, which collects both output streams until they close and then reaps the child. State
// passes between runs through files on disk, so a test stores it before the run and reads it back
// afterwards.
extern char** environ;

namespace keldrun::testing {

// Forks with three pipes and serves them from one poll loop, because a child that fills one pipe
// while the parent waits on another would hang both. A failed chdir or execv shows up as status
// 127, an end by signal as -1.
RunResult run_program(const std::string& program, const std::vector<std::string>& argv,
                      const std::string& working_dir, const std::string& input) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its own copy of the input pipe's write end, or it would never see end of
    // file on standard input.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
      close(fd);
    }
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    _exit(127);
  }
  // Output reaches end of file only when no write end is left open, so the parent gives up its
  // copies before reading.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  RunResult result;
  size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // Poll reports room for some bytes, not for all of the input; a blocking write of a large
    // input could stall while the child waits for its output to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  bool out_open = true, err_open = true;
  char chunk[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // An interrupted poll leaves nothing to handle, so the set is built again.
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) continue;
    for (int i = 0; i < n; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data has to reach read, whose 0
      // closes that stream.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t put = write(in_fd, input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<size_t>(put);
        // Closing after the last byte is what tells the child that its input has ended.
        if (put < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got <= 0) {
        if (fds[i].fd == out_pipe[0])
          out_open = false;
        else
          err_open = false;
        continue;
      }
      (fds[i].fd == out_pipe[0] ? result.out : result.err).append(chunk, static_cast<size_t>(got));
    }
  }
  // Still open when the child closed both outputs before taking all of its input.
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  // Reaping comes after draining; a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The working directory is not changed, so relative paths count from the caller's. A started child
// stays unreaped until wait_status is called with its pid.
int spawn_to_files(const std::string& program, const std::vector<std::string>& argv,
                   const std::string& out_path, const std::string& err_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (const auto& [fd, path] : {std::pair{1, out_path}, std::pair{2, err_path}}) {
    if (path.empty()) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    }
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int wait_status(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes a comment line, labels L1 to L19, then messages 2 to 39, each with a ";" line before it:
// L19 is followed by ";", "<2>", ";", "<3>".
std::string numbered_catalogue() {
  std::string text = "# test catalogue\r\n";
  for (int n = 1; n <= 19; ++n) {
    text += 'L';
    text += std::to_string(n);
    text += "\r\n";
  }
  for (int n = 2; n <= 39; ++n) text += ";\r\n<" + std::to_string(n) + ">\r\n";
  return text;
}

DoorFixture::DoorFixture() {
  char tmpl[] = "/tmp/kd-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  for (const char* dir : {"door", "host", "host/wp", "state", "db", "cat"}) {
    std::filesystem::create_directories(path(dir));
  }
  write_program_config(20);
  write_file("cat/test.cat", numbered_catalogue());
  std::string host;
  for (int n = 1; n <= 12; ++n) {
    switch (n) {
      case 4:
        host += "Test Host\r\n";
        break;
      case 5:
        host += root_ + "/host/\r\n";
        break;
      case 11:
        host += "V-text\r\n";
        break;
      case 12:
        host += "O-text\r\n";
        break;
      default:
        host += "line" + std::to_string(n) + "\r\n";
    }
  }
  write_file("host/HOST.CFG", host);
  // Two user records of 360 bytes each, with the call sign at offset 0 and the name at 139; the
  // second name thus starts at byte 499. QX1ZZ is the session that type() runs.
  std::string users(720, '\0');
  std::memcpy(&users[0], "QX1ZZ", 5);
  std::memcpy(&users[139], "Tester", 6);
  std::memcpy(&users[360], "QX2AB", 5);
  std::memcpy(&users[360 + 139], "Other", 5);
  users[360 + 93] = 1;
  write_file("host/INF.SYS", users);
}

DoorFixture::~DoorFixture() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Replaces the whole file, so extra lines from an earlier call are lost. The order of the lines is
// fixed, and extra_lines must bring its own line ends.
void DoorFixture::write_program_config(int page_size, const std::string& extra_lines) const {
  write_file("door/KELDRUN.CFG", root_ + "/host/HOST.CFG\r\n" + root_ + "/state/\r\n" + root_ +
                                     "/db/\r\n" + std::to_string(page_size) + "\r\n" + root_ +
                                     "/cat/test.cat\r\n" + extra_lines);
}

void DoorFixture::write_file(const std::string& relative, const std::string& content) const {
  std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
  // Binary mode keeps "\r\n" and zero bytes exactly as given.
  std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
  out << content;
}

// A missing file reads as "", the same as an empty one.
std::string DoorFixture::read_file(const std::string& relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string DoorFixture::generation_bytes(const std::string& dir) const {
  std::string bytes;
  for (int n = 1; n <= 4; ++n) {
    for (const char* suffix : {".dat", "x.dat"}) {
      // The separator keeps bytes that move from the end of one file to the start of the next from
      // comparing equal.
      bytes += read_file(dir + "/tarvo" + std::to_string(n) + suffix) + "\n--\n";
    }
  }
  return bytes;
}

bool DoorFixture::exists(const std::string& relative) const {
  return std::filesystem::exists(path(relative));
}

void DoorFixture::remove(const std::string& relative) const {
  std::error_code ignored;
  std::filesystem::remove_all(path(relative), ignored);
}

RunResult DoorFixture::run(const std::string& session, const std::string& counter,
                           const std::vector<std::string>& words, const std::string& record) const {
  std::vector<std::string> args = {session, counter, "x", record};
  args.insert(args.end(), words.begin(), words.end());
  return run_args(args);
}

// The executed file is the built door, while argument 0 names a path inside the fixture. Typing
// "A" passes QX1ZZ, 1, x, 0, A after it.
RunResult DoorFixture::run_args(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {door_argv0()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(KELDRUN_DOOR_PATH, argv, root_);
}

std::string DoorFixture::state_bytes(const std::string& session_file) const {
  if (!exists("state/" + session_file)) return "";
  return read_file("state/" + session_file);
}

void DoorFixture::set_state_bytes(const std::string& bytes, const std::string& session_file) const {
  write_file("state/" + session_file, bytes);
}

SessionState DoorFixture::state(const std::string& session_file) const {
  return state_from_file_bytes(state_bytes(session_file));
}

void DoorFixture::set_state(const SessionState& state, const std::string& session_file) const {
  set_state_bytes(state_file_bytes(state), session_file);
}

// Every other field gets its default value, so nothing from an earlier run survives.
void DoorFixture::start_at(int16_t menu_state) const {
  SessionState state;
  state.menu_state = menu_state;
  set_state(state);
}

RunResult DoorFixture::type(const std::vector<std::string>& words) const {
  return run("QX1ZZ", "1", words);
}

// Runs in the root, which lets tests pass relative names such as "wp.txt" and see them unchanged
// in messages.
RunResult DoorFixture::admin(const std::vector<std::string>& args, const std::string& input) const {
  std::vector<std::string> argv = {"keldrun-admin"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(KELDRUN_ADMIN_PATH, argv, root_, input);
}

// Options go before the two paths. The status is returned unchecked, so the caller has to test it.
RunResult DoorFixture::build_directory(const std::string& records_text,
                                       const std::vector<std::string>& options) const {
  write_file("records.txt", records_text);
  std::vector<std::string> args = {"build"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(path("records.txt"));
  args.push_back(path("db"));
  return admin(args);
}

}  // namespace keldrun::testing
