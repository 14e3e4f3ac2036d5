// Output files that appear whole or not at all: each is written to a temporary file in its
// target directory through a buffer, synced, and renamed over its final name only when
// every file of the set is complete, so that a door reading the directory never meets a
// half-written file and a failed run leaves the directory as it was.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace keldrun::tools::records {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // removes the temporary file unless it was committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file for `directory`/`name`. False with `error` set on failure.
  bool open(const std::string& directory, const std::string& name, std::string& error);
  bool write(const void* data, std::size_t size, std::string& error);
  // Flushes, syncs and closes the temporary file (once; later calls do nothing).
  bool finish(std::string& error);
  // Renames the finished temporary file over the final name.
  bool commit(std::string& error);
  // Removes the temporary file.
  void discard();

  const std::string& final_path() const { return final_path_; }
  std::size_t bytes_written() const { return written_; }

 private:
  bool flush(std::string& error);

  int fd_ = -1;
  std::string temporary_path_;
  std::string final_path_;
  // Allocated at the first write and left uninitialised, so that a file written in a few
  // small pieces (an index) costs no more memory than it writes.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  std::size_t written_ = 0;
  bool finished_ = false;
  bool committed_ = false;
};

// Finishes every file, then renames them all into place and syncs the directory. When any
// file cannot be finished nothing is renamed. False with `error` set on failure.
bool commit_all(std::vector<StagedFile*> files, const std::string& directory, std::string& error);

}  // namespace keldrun::tools::records
