// SPDX-License-Identifier: MIT
// The white-pages line that closes every full display, looked up in the host's own
// "\wp\VOXA_WP.NDX" and "\wp\VOXA_WP.DAT" (their layout: format/white_pages_layout.h).
#pragma once

#include <cstdint>
#include <memory>

#include "format/white_pages_layout.h"
#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun {

struct DoorRun;

// The layout's sizes as signed numbers, for the door's 32-bit offset arithmetic.
constexpr int kWhitePagesEntrySize = static_cast<int>(format::kWhitePagesEntrySize);
constexpr int kWhitePagesRecordSize = static_cast<int>(format::kWhitePagesRecordSize);

class KeptWhitePagesFiles;

// Prints label 18 and the host's line for the call sign, or message 37. 1 when printed.
// With `kept`, the host's files are those it keeps open.
int16_t print_white_pages_line(DoorRun& run, const char* call_sign,
                               KeptWhitePagesFiles* kept = nullptr);

// Index entries read by the searches of a KeptWhitePagesFiles, by entry number.
class ProbedEntries;

// Handed to print_white_pages_line, it keeps the host's two files open from one call to the
// next, so that a look-up that shows many records in full opens each file once. A board's
// index (up to 256 KiB) it maps whole and searches in memory; of a larger one it remembers
// the entries its searches have read, so that the upper levels of the index's binary search
// are read once. Every search still probes the same entries in the same order, so it finds
// what a search on freshly opened files finds, on any index, sorted or not. For a look-up of one
// run only: the files are taken as they were when first opened, and opened as the run opens its
// files.
class KeptWhitePagesFiles {
 public:
  explicit KeptWhitePagesFiles(DoorRun& run);
  ~KeptWhitePagesFiles();
  KeptWhitePagesFiles(const KeptWhitePagesFiles&) = delete;
  KeptWhitePagesFiles& operator=(const KeptWhitePagesFiles&) = delete;

  // Record number stored with `key` in directory's index, or -1.
  int32_t find_entry(const char* directory, const char* key);
  // Reads record `record_number` of the directory's record file; 1 when whole.
  int read_record(unsigned char record[kWhitePagesRecordSize], const char* directory,
                  int32_t record_number);

 private:
  bool open_kept(platform::File& file, const char* directory, const char* name);

  DoorRun& run_;
  char directory_[kPathRoom] = "";  // the directory the open files are in
  platform::File index_;
  platform::File records_;
  // A small index is searched in memory, mapped whole by its first search; a larger one is
  // read as it is probed, with the entries its searches read first kept in probed_.
  enum class IndexHeld : uint8_t { kNotTried, kInMemory, kRead };
  IndexHeld index_held_ = IndexHeld::kNotTried;
  std::unique_ptr<ProbedEntries> probed_;  // made when the index is first read
};

// Record number stored with `key` in directory's index, or -1.
int32_t find_white_pages_entry(DoorRun& run, const char* directory, const char* key);

// Reads record `record_number` of the directory's record file; 1 when whole.
int read_white_pages_record(DoorRun& run, unsigned char record[kWhitePagesRecordSize],
                            const char* directory, int32_t record_number);

}  // namespace keldrun
