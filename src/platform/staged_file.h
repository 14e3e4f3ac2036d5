// Files written in one step: the bytes go to a new file created exclusively under a unique
// temporary name in the target's directory, through a buffer; the file is synced, renamed
// over the target and the directory synced, so that a reader never meets a half-written
// file and a failed run leaves the target as it was. A set of files (a database directory)
// is renamed into place only when every file of the set is complete. The temporary file is
// removed on any failure and when the object is destroyed before its commit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace keldrun::platform {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // removes the temporary file unless it was committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file for `directory`/`name`. False with `error` set
  // ("PATH: cannot create a temporary file: reason") on failure.
  bool open(const std::string& directory, const std::string& name, std::string& error);
  // The same for the target `path` (its directory is "." when it has no "/").
  bool open(const std::string& path, std::string& error);
  bool write(const void* data, std::size_t size, std::string& error);
  // Flushes, syncs and closes the temporary file (once; later calls do nothing).
  bool finish(std::string& error);
  // Finishes the file, renames it over the target and syncs the directory. On failure the
  // temporary file is removed and the target left as it was.
  bool commit(std::string& error);
  // Removes the temporary file (nothing once committed).
  void discard();

  const std::string& final_path() const { return final_path_; }
  std::size_t bytes_written() const { return written_; }

 private:
  friend bool commit_all(std::vector<StagedFile*> files, const std::string& directory,
                         std::string& error);
  bool flush(std::string& error);
  bool rename_into_place(std::string& error);

  int fd_ = -1;
  std::string directory_;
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

// Finishes every file, then renames them all into place in the order given and syncs
// `directory` once. When any file cannot be finished nothing is renamed. False with `error`
// set on failure.
bool commit_all(std::vector<StagedFile*> files, const std::string& directory, std::string& error);

}  // namespace keldrun::platform
