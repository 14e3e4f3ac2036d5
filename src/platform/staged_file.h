// SPDX-License-Identifier: MIT
// Files written in one step, on the steps the door's replace_file takes too
// (one_step_write.h): the bytes go, through a buffer, to a new unnamed file of the
// target's directory (O_TMPFILE); once complete and synced it is linked in as
// ".NAME.keldrun-new", renamed over the target and the directory synced, so that a reader
// never meets a half-written file, a failed run leaves the target as it was, and a process
// killed while writing leaves nothing behind. Killed in the instant between the link and the
// rename it leaves the ".NAME.keldrun-new" file, which the next commit of the same target
// replaces. On a file system without unnamed files (or with no way to link one here) the file
// is created exclusively under a unique ".NAME.tmp-XXXXXX" name instead, which a killed
// process can leave. A set of files (a database directory) is put into place only when
// every file of the set is complete. The temporary file is removed on any failure and when
// the object is destroyed before its commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace keldrun::platform {

class StagedFile {
 public:
  // The file is written with the system calls of `calls`.
  explicit StagedFile(const SystemCalls& calls = kPosixSystemCalls) : calls_(&calls) {}
  ~StagedFile();  // removes the temporary file unless it was committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file for `directory`/`name`. False with `error` set
  // ("PATH: cannot create a temporary file: reason") on failure.
  bool open(const std::string& directory, const std::string& name, std::string& error);
  // The same for the target `path` (its directory is "." when it has no "/").
  bool open(const std::string& path, std::string& error);
  // Buffered; a piece of 1 MiB or more that finds the buffer empty goes to the file as it is,
  // so that a writer with a buffer of its own pays for no copy.
  bool write(const void* data, std::size_t size, std::string& error);
  static constexpr std::size_t kLargeWrite = 1 << 20;
  // Writes `size` bytes at `offset` of the file, past the buffer, as several threads may do at
  // once on parts of their own (nothing may be buffered); their writing to the disk starts at
  // once. The writer says how long the file has become with written_to before anything else.
  bool write_at(const void* data, std::size_t size, uint64_t offset, std::string& error) const;
  void written_to(uint64_t length);
  // Flushes, syncs and closes the temporary file (once; later calls do nothing).
  bool finish(std::string& error);
  // Finishes the file, renames it over the target and syncs the directory. On failure the
  // temporary file is removed and the target left as it was.
  bool commit(std::string& error);
  // Removes the temporary file (nothing once committed).
  void discard();
  // Gives the file the modification time `seconds` (since 1970) when it is finished, as a
  // download keeps the time its server gives.
  void set_modification_time(long long seconds) { modification_time_ = seconds; }

  const std::string& final_path() const { return final_path_; }
  std::size_t bytes_written() const { return written_; }

 private:
  friend bool commit_all(std::vector<StagedFile*> files, const std::string& directory,
                         std::string& error);
  bool flush(std::string& error);
  bool write_through(const char* data, std::size_t size, std::string& error);
  bool rename_into_place(std::string& error);
  bool open_named(const std::string& prefix, const std::string& name, std::string& error);
  bool link_under_swap_name(std::string& error);
  // The file's path for reports: its temporary name, or the target's for an unnamed file.
  const std::string& reported_path() const;

  const SystemCalls* calls_;
  int fd_ = -1;
  bool unnamed_ = false;  // fd_ is an unnamed file, kept open until it is linked
  std::string directory_;
  std::string temporary_path_;  // the named temporary file, or the unnamed one's link name
  std::string swap_path_;       // where an unnamed file is linked in just before its rename
  std::string final_path_;
  // Allocated at the first write and left uninitialised, so that a file written in a few
  // small pieces (an index) costs no more memory than it writes.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  std::size_t flushed_ = 0;  // bytes in the file so far, where the next flush writes
  std::size_t written_ = 0;
  std::size_t pushed_ = 0;  // bytes of the file whose writing to the disk has been started
  bool finished_ = false;
  bool committed_ = false;
  long long modification_time_ = -1;  // below 0: the time of the writes
};

// Finishes every file, then renames them all into place in the order given and syncs
// `directory` once. When any file cannot be finished nothing is renamed. False with `error`
// set on failure.
bool commit_all(std::vector<StagedFile*> files, const std::string& directory, std::string& error);

}  // namespace keldrun::platform
