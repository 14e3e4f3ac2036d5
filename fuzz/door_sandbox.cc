// SPDX-License-Identifier: MIT
// The door fuzz target's private installation directory (see door_sandbox.h).
#include "door_sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace keldrun::fuzz {
namespace {

// Ties a section name of the fuzz input to the one file its content becomes.
struct SectionFile {
  const char* section;
  const char* path;  // relative to the sandbox
};

// The paths under host/ need their directories to exist first, so lay_out makes host and host/wp
// before it writes any section.
constexpr SectionFile kSectionFiles[] = {
    {"cfg", "KELDRUN.CFG"},
    {"host", "HOST.CFG"},
    {"cat", "test.cat"},
    {"cat2", "second.cat"},
    {"state", "st-QX1ZZ"},
    {"inf", "host/INF.SYS"},
    {"wpndx", "host/wp/VOXA_WP.NDX"},
    {"wpdat", "host/wp/VOXA_WP.DAT"},
    {"db1", "db-tarvo1.dat"},
    {"db2", "db-tarvo2.dat"},
    {"db3", "db-tarvo3.dat"},
    {"db4", "db-tarvo4.dat"},
    {"ix1", "db-tarvo1x.dat"},
    {"ix2", "db-tarvo2x.dat"},
    {"ix3", "db-tarvo3x.dat"},
    {"ix4", "db-tarvo4x.dat"},
};

// Returns nullptr for a name outside the table; lay_out skips such a section and still accepts the
// input.
const char* section_path(std::string_view name) {
  for (const SectionFile& file : kSectionFiles) {
    if (name == file.section) return file.path;
  }
  return nullptr;
}

bool has_separator(std::string_view text) {
  return text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos;
}

// Best effort: a path that cannot be opened is left as it is, for example when "+cfg" has already
// made a directory where "cfg" would write. When a section name repeats, O_TRUNC lets the last
// content win.
void write_whole(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < content.size()) {
    ssize_t put = write(fd, content.data() + done, content.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  close(fd);
}

// Leaves out the descriptor that does the listing, since it is closed before the return. The
// result is sorted because leave() searches it with binary_search.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      int fd = std::atoi(entry->d_name);
      if (fd != own) fds.push_back(fd);
    }
    closedir(dir);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

}  // namespace

DoorSandbox::DoorSandbox() {
  char pattern[] = "/dev/shm/kdfzXXXXXX";  // no "." anywhere: the door cuts its path at the first
  if (mkdtemp(pattern) == nullptr) {
    std::perror("door fuzz sandbox");
    std::abort();
  }
  root_ = pattern;
}

DoorSandbox::~DoorSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Empties the root but keeps the directory itself, whose unique name mkdtemp made once for all
// inputs.
void DoorSandbox::clear() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(root_, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// Checks the sections in a first pass and touches the disk only in the second, so a refused input
// leaves the previous files in place, though arguments_ has already been reset.
bool DoorSandbox::lay_out(const std::vector<FuzzSection>& sections) {
  arguments_.assign(1, program_path());
  for (const FuzzSection& section : sections) {
    if (section.name == "cfg" && has_separator(section.content)) return false;
    if (section.name == "args") {
      std::string_view rest = section.content;
      // One argument a line, at most 63 after the program path. "a\n\nb\n" gives "a", "" and "b":
      // an empty line counts, a final newline adds nothing.
      while (!rest.empty() && arguments_.size() < 64) {
        size_t end = rest.find('\n');
        arguments_.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
      if (arguments_.size() > 1 && has_separator(arguments_[1])) return false;
    }
  }
  clear();
  mkdir((root_ + "/host").c_str(), 0755);
  mkdir((root_ + "/host/wp").c_str(), 0755);
  for (const FuzzSection& section : sections) {
    // A leading "+" puts a directory where the file would be, so "+state" makes st-QX1ZZ a
    // directory and its content is ignored.
    bool as_directory = !section.name.empty() && section.name[0] == '+';
    const char* path = section_path(as_directory ? section.name.substr(1) : section.name);
    if (path == nullptr) continue;
    std::string full = root_ + "/" + path;
    if (as_directory) {
      mkdir(full.c_str(), 0755);
    } else {
      write_whole(full, section.content);
    }
  }
  return true;
}

void DoorSandbox::enter() {
  // A program configuration found on PATH could name directories outside the sandbox: the
  // door's search sees the sandbox alone.
  const char* path = std::getenv("PATH");
  // Kept apart from the value so that leave() can tell an unset PATH from an empty one.
  had_path_ = path != nullptr;
  saved_path_ = path ? path : "";
  setenv("PATH", root_.c_str(), 1);
  // Opened before the snapshot below, so it counts as already open and the sweep in leave() spares
  // it; leave() closes it itself.
  previous_dir_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  open_before_ = open_descriptors();
  if (chdir(root_.c_str()) != 0) std::abort();
}

void DoorSandbox::leave() {
  if (had_path_) {
    setenv("PATH", saved_path_.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
  if (previous_dir_ >= 0) {
    if (fchdir(previous_dir_) != 0) std::abort();
  }
  // Closes what the run left open, since a run ended by an exception stays in this process and
  // descriptors would pile up from input to input.
  for (int fd : open_descriptors()) {
    if (!std::binary_search(open_before_.begin(), open_before_.end(), fd)) close(fd);
  }
  if (previous_dir_ >= 0) close(previous_dir_);
  previous_dir_ = -1;
}

}  // namespace keldrun::fuzz
