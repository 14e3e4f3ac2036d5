// SPDX-License-Identifier: MIT
// POSIX side of the files written in one step (see staged_file.h): an unnamed file (or
// mkstemp), write, fsync, link, rename and a sync of the directory.
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/directories.h"
#include "platform/one_step_write.h"
#include "platform/unnamed_file.h"

namespace keldrun::platform {

namespace {

// Large enough that the writes cost few system calls; a build has several files open at once.
constexpr std::size_t kBufferSize = StagedFile::kLargeWrite;
// A large file's bytes go to the disk as they are written, this many at a time, rather than
// all in its sync at the end: the disk then takes one file while the next is being made.
constexpr std::size_t kWritebackStep = 8 << 20;

std::string system_error(const std::string& what, const std::string& path) {
  return path + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

StagedFile::~StagedFile() {
  discard();
}

bool StagedFile::open(const std::string& directory, const std::string& name, std::string& error) {
  directory_ = directory;
  std::string prefix = !directory.empty() && directory.back() == '/' ? directory : directory + "/";
  final_path_ = prefix + name;
  swap_path_ = prefix + "." + name + kLinkNameSuffix;
  // An unnamed file needs a way to be linked in later: by its descriptor (Linux 6.10 on) or
  // through /proc, which is the way when /proc is there.
  if (calls_->access("/proc/self/fd", X_OK) == 0) {
    // The door may run under another user: the files are readable by all, as a plain
    // create with the usual umask would make them.
    fd_ = create_unnamed_file(*calls_, AT_FDCWD, directory.empty() ? "." : directory.c_str(), 0644,
                              TemporaryMode::kExact);
    if (fd_ >= 0) {
      unnamed_ = true;
      return true;
    }
    if (!lacks_unnamed_files(errno)) {
      error = system_error("cannot create a temporary file", final_path_);
      return false;
    }
  }
  return open_named(prefix, name, error);
}

bool StagedFile::open_named(const std::string& prefix, const std::string& name,
                            std::string& error) {
  std::string pattern = prefix + "." + name + ".tmp-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  fd_ = create_named_file(*calls_, path.data(), 0644, TemporaryMode::kExact);
  if (fd_ < 0) {
    error = system_error("cannot create a temporary file", final_path_);
    return false;
  }
  temporary_path_ = path.data();
  return true;
}

const std::string& StagedFile::reported_path() const {
  return unnamed_ ? final_path_ : temporary_path_;
}

bool StagedFile::open(const std::string& path, std::string& error) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return open(".", path, error);
  return open(path.substr(0, slash + 1), path.substr(slash + 1), error);
}

bool StagedFile::write_through(const char* data, std::size_t size, std::string& error) {
  if (!write_all(*calls_, fd_, data, size, static_cast<off_t>(flushed_))) {
    error = system_error("cannot write", reported_path());
    return false;
  }
  flushed_ += size;
  if (flushed_ - pushed_ >= kWritebackStep) {
    // Advice: a failure here shows again, if it matters, in the sync.
    calls_->start_writeback(fd_, static_cast<off_t>(pushed_),
                            static_cast<off_t>(flushed_ - pushed_));
    pushed_ = flushed_;
  }
  return true;
}

bool StagedFile::flush(std::string& error) {
  if (!write_through(buffer_.get(), buffered_, error)) return false;
  buffered_ = 0;
  return true;
}

bool StagedFile::write(const void* data, std::size_t size, std::string& error) {
  if (fd_ < 0) {
    error = final_path_ + ": not open";
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  written_ += size;
  // A piece as large as the buffer goes out as it is, when nothing waits before it.
  if (buffered_ == 0 && size >= kBufferSize) return write_through(bytes, size, error);
  if (size > 0 && buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
  while (size > 0) {
    std::size_t room = kBufferSize - buffered_;
    std::size_t n = size < room ? size : room;
    std::memcpy(buffer_.get() + buffered_, bytes, n);
    buffered_ += n;
    bytes += n;
    size -= n;
    if (buffered_ == kBufferSize && !flush(error)) return false;
  }
  return true;
}

bool StagedFile::write_at(const void* data, std::size_t size, uint64_t offset,
                          std::string& error) const {
  if (fd_ < 0) {
    error = final_path_ + ": not open";
    return false;
  }
  if (!write_all(*calls_, fd_, data, size, static_cast<off_t>(offset))) {
    error = system_error("cannot write", reported_path());
    return false;
  }
  // Advice, as in write_through.
  calls_->start_writeback(fd_, static_cast<off_t>(offset), static_cast<off_t>(size));
  return true;
}

void StagedFile::written_to(uint64_t length) {
  flushed_ = static_cast<std::size_t>(length);
  pushed_ = flushed_;
  written_ = flushed_;
}

bool StagedFile::finish(std::string& error) {
  if (finished_) return true;
  if (fd_ < 0) {
    error = final_path_ + ": not open";
    return false;
  }
  if (!flush(error)) return false;
  if (modification_time_ >= 0) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(modification_time_);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (calls_->futimens(fd_, times) != 0) {
      error = system_error("cannot set the modification time", reported_path());
      return false;
    }
  }
  if (calls_->fsync(fd_) != 0) {
    error = system_error("cannot sync", reported_path());
    return false;
  }
  // An unnamed file stays open: its descriptor is what links it in.
  if (!unnamed_) {
    int fd = fd_;
    fd_ = -1;
    if (calls_->close(fd) != 0) {
      error = system_error("cannot close", temporary_path_);
      return false;
    }
  }
  buffer_.reset();
  finished_ = true;
  return true;
}

bool StagedFile::link_under_swap_name(std::string& error) {
  // A link name left by a process killed between its link and its rename (or taken by
  // another writer of the same target at the same moment) is removed first.
  const int failure =
      link_temporary(*calls_, fd_, AT_FDCWD, swap_path_.c_str(), StaleLinkName::kRemove);
  int fd = fd_;
  fd_ = -1;
  const bool closed = calls_->close(fd) == 0;
  if (failure != 0) {
    errno = failure;
    error = system_error("cannot link into place", final_path_);
    return false;
  }
  temporary_path_ = swap_path_;  // removed by discard should the rename fail
  if (!closed) {
    error = system_error("cannot close", final_path_);
    return false;
  }
  return true;
}

bool StagedFile::rename_into_place(std::string& error) {
  if (unnamed_ && temporary_path_.empty() && !link_under_swap_name(error)) return false;
  // A rename, never an exchange: the target's old file goes with it.
  if (!put_in_place(*calls_, AT_FDCWD, temporary_path_.c_str(), final_path_.c_str(), false, true,
                    nullptr)) {
    error = system_error("cannot rename into place", final_path_);
    return false;
  }
  committed_ = true;
  return true;
}

bool StagedFile::commit(std::string& error) {
  bool ok = finish(error) && rename_into_place(error);
  if (!ok) {
    discard();
    return false;
  }
  sync_directory(directory_);
  return true;
}

void StagedFile::discard() {
  if (fd_ >= 0) {
    calls_->close(fd_);
    fd_ = -1;
  }
  if (!committed_ && !temporary_path_.empty()) {
    calls_->unlinkat(AT_FDCWD, temporary_path_.c_str(), 0);
    temporary_path_.clear();
  }
}

bool commit_all(std::vector<StagedFile*> files, const std::string& directory, std::string& error) {
  for (StagedFile* file : files) {
    if (!file->finish(error)) return false;
  }
  for (StagedFile* file : files) {
    if (!file->rename_into_place(error)) return false;
  }
  sync_directory(directory);
  return true;
}

}  // namespace keldrun::platform
