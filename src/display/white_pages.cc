// SPDX-License-Identifier: MIT
// The white-pages line of the full display: the host's own line about a call sign, found
// by a binary search over the host's sorted index and read from its record file.
#include "display/white_pages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "format/byte_coding.h"
#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/messages.h"
#include "session/session_context.h"

namespace keldrun {

namespace {

constexpr int kKeyRoom = 8;  // at most 7 characters are taken from the call sign
constexpr int kEntryKeyWidth = static_cast<int>(format::kWhitePagesKeyWidth);
constexpr int kRecordNumberAt = static_cast<int>(format::kWhitePagesRecordNumberAt);
constexpr int kRecordCallSignWidth = static_cast<int>(format::kWhitePagesCallSignWidth);
constexpr int kRecordTextOffset = static_cast<int>(format::kWhitePagesTextAt);
constexpr int kRecordTextWidth = static_cast<int>(format::kWhitePagesTextWidth);

// The longest host_dir whose record path ("\wp\VOXA_WP.DAT" appended) fits a path's room.
constexpr size_t kMaxHostDirLength = kPathRoom - 1 -
                                     std::char_traits<char>::length(format::kWhitePagesDirectory) -
                                     std::char_traits<char>::length(format::kWhitePagesRecordsName);
static_assert(kMaxHostDirLength == kPathRoom - 1 - 15);

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int16_t no_white_pages_line(DoorRun& run) {
  run.catalogue.print_message(kMessageNoWhitePagesLine);
  return 0;
}

}  // namespace

// The upper levels of every search probe the same few entries. Only the first probes of a
// search are kept (deeper ones are seldom probed twice and would push the shared ones out).
class ProbedEntries {
 public:
  static constexpr int kKeptProbes = 10;  // the entries of up to 1,023 upper levels

  void clear() {
    if (!used_) return;  // untouched slots cost no memory pages
    for (Slot& slot : slots_) slot.number_plus_one = 0;
    used_ = false;
  }
  const unsigned char* find(int32_t number) const {
    const Slot& slot = slots_[slot_of(number)];
    return slot.number_plus_one == static_cast<int64_t>(number) + 1 ? slot.entry : nullptr;
  }
  void keep(int32_t number, const unsigned char* entry) {
    Slot& slot = slots_[slot_of(number)];
    slot.number_plus_one = static_cast<int64_t>(number) + 1;
    std::memcpy(slot.entry, entry, kWhitePagesEntrySize);
    used_ = true;
  }

 private:
  static constexpr size_t kSlots = 2048;
  struct Slot {
    int64_t number_plus_one;  // 0: empty
    unsigned char entry[kWhitePagesEntrySize];
  };
  static size_t slot_of(int32_t number) {
    return (static_cast<uint32_t>(number) * 2654435761u) % kSlots;
  }
  Slot slots_[kSlots] = {};
  bool used_ = false;
};

namespace {

// Reads index entry `number`; `probed` (may be null) answers from what it holds and, with
// `keep`, keeps what was read. `alone`: the search will need nothing near this entry, so only
// the entry itself is read, not a window around it.
bool read_index_entry(platform::File& index, int32_t number, unsigned char* entry,
                      ProbedEntries* probed, bool keep, bool alone) {
  if (probed != nullptr) {
    if (const unsigned char* known = probed->find(number)) {
      std::memcpy(entry, known, kWhitePagesEntrySize);
      return true;
    }
  }
  if (alone) platform::file_read_ahead(index, number * kWhitePagesEntrySize, kWhitePagesEntrySize);
  if (!platform::file_seek(index, number * kWhitePagesEntrySize) ||
      platform::file_read(index, entry, kWhitePagesEntrySize) != kWhitePagesEntrySize) {
    return false;
  }
  if (probed != nullptr && keep) probed->keep(number, entry);
  return true;
}

// The binary search over the index's entries, whatever holds them: `entries.at(probe, low,
// high)` gives entry `probe` (11 bytes) or nullptr when it cannot be read, `low` and `high`
// being the bounds of what the search has left.
template <class Entries>
int32_t search_entries(Entries& entries, int32_t count, const char* key) {
  int32_t low = 0;
  int32_t high = count;
  int32_t probe = count / 2;
  bool tried_low = false;
  bool tried_high = false;
  for (;;) {
    const unsigned char* entry = entries.at(probe, low, high);
    if (entry == nullptr) return -1;
    // The key has at most seven characters, so this is the key text compared up to its NUL
    // (or its seventh byte, where the key must have ended too).
    static_assert(kKeyRoom - 1 == kEntryKeyWidth);
    int order = std::strncmp(key, reinterpret_cast<const char*>(entry), kEntryKeyWidth);
    if (order == 0) return format::get_i32(entry + kRecordNumberAt);
    if (tried_high) return -1;
    if (order < 0) {
      high = probe;
    } else {
      low = probe;
    }
    int32_t span = high - low;
    if (span <= 0) return -1;
    if (span > 1) {
      probe = low + span / 2;
    } else if (!tried_low) {
      // Two candidates left: the lower one first (even if probed before), then the upper.
      probe = low;
      tried_low = true;
    } else {
      probe = high;
      tried_high = true;
    }
  }
}

// The stretch of index entries read in one call once a search has narrowed down to it: half
// the file buffer, the last nine or so probes of a search.
constexpr int64_t kReadAheadBytes = platform::File::kBufferSize / 2;

// Entries read from the open index file: the first probes from `probed` (may be null) when
// an earlier search kept them, the stretch the search has narrowed down to in one read call.
class EntriesReadFromFile {
 public:
  EntriesReadFromFile(platform::File& index, ProbedEntries* probed)
      : index_(index), probed_(probed) {}

  const unsigned char* at(int32_t probe, int32_t low, int32_t high) {
    // Once the entries left to probe fit one window, they are read in one call.
    if (!read_ahead_ &&
        static_cast<int64_t>(high - low + 1) * kWhitePagesEntrySize <= kReadAheadBytes) {
      platform::file_read_ahead(index_, low * kWhitePagesEntrySize,
                                (high - low + 1) * kWhitePagesEntrySize);
      read_ahead_ = true;
    }
    const bool keep = probes_ < ProbedEntries::kKeptProbes;
    ++probes_;
    // Inside the stretch read ahead the entry is compared where the file's window holds it.
    if (read_ahead_ && !keep) {
      int32_t held = 0;
      const unsigned char* entry =
          platform::file_held_bytes(index_, probe * kWhitePagesEntrySize, held);
      if (entry != nullptr && held >= kWhitePagesEntrySize) return entry;
    }
    if (!read_index_entry(index_, probe, entry_, probed_, keep, !read_ahead_)) return nullptr;
    return entry_;
  }

 private:
  platform::File& index_;
  ProbedEntries* probed_;
  int probes_ = 0;
  bool read_ahead_ = false;
  unsigned char entry_[kWhitePagesEntrySize];
};

int32_t search_open_index(platform::File& index, const char* key, ProbedEntries* probed) {
  EntriesReadFromFile entries(index, probed);
  return search_entries(entries, platform::file_length(index) / kWhitePagesEntrySize, key);
}

// Entries of an index held in memory whole (`length` bytes): entry n is there when all its
// bytes are.
class EntriesInMemory {
 public:
  EntriesInMemory(const unsigned char* bytes, int32_t length) : bytes_(bytes), length_(length) {}
  const unsigned char* at(int32_t probe, int32_t, int32_t) const {
    const int64_t start = static_cast<int64_t>(probe) * kWhitePagesEntrySize;
    return start + kWhitePagesEntrySize <= length_ ? bytes_ + start : nullptr;
  }

 private:
  const unsigned char* bytes_;
  int32_t length_;
};

int32_t search_index_in_memory(const void* key, const unsigned char* bytes, int32_t length) {
  EntriesInMemory entries(bytes, length);
  return search_entries(entries, length / kWhitePagesEntrySize, static_cast<const char*>(key));
}

// An index of up to this many bytes (some 23,800 entries, a board's white pages) that a
// look-up searches many times is mapped whole and searched in memory: a page fault or two
// instead of a few read calls a search. A larger one (a directory's worth) is read as it is
// probed, which keeps the run's memory small.
constexpr int32_t kIndexInMemoryLimit = 256 * 1024;

int read_record_at(platform::File& records, unsigned char record[kWhitePagesRecordSize],
                   int32_t record_number) {
  int64_t offset = static_cast<int64_t>(record_number) * kWhitePagesRecordSize;
  if (offset > INT32_MAX) return 0;
  // One record is all a display needs of this file: it alone is read, not a window around it.
  platform::file_read_ahead(records, static_cast<int32_t>(offset), kWhitePagesRecordSize);
  bool whole = platform::file_seek(records, static_cast<int32_t>(offset)) &&
               platform::file_read(records, record, kWhitePagesRecordSize) == kWhitePagesRecordSize;
  return whole ? 1 : 0;
}

}  // namespace

int16_t print_white_pages_line(DoorRun& run, const char* call_sign, KeptWhitePagesFiles* kept) {
  char key[kKeyRoom];
  int at = 0;
  while (call_sign[at] == ' ') ++at;
  int length = 0;
  while (length < kKeyRoom - 1 && is_ascii_letter_or_digit(call_sign[at + length])) {
    key[length] = call_sign[at + length];
    ++length;
  }
  key[length] = '\0';

  // A longer host directory would not leave room for the record file's path.
  if (std::strlen(run.context.host_dir) > kMaxHostDirLength) return no_white_pages_line(run);
  char directory[kPathRoom];
  if (!join_to_room(directory, sizeof directory, run.context.host_dir,
                    format::kWhitePagesDirectory)) {
    return no_white_pages_line(run);
  }
  int32_t record_number = kept != nullptr ? kept->find_entry(directory, key)
                                          : find_white_pages_entry(run, directory, key);
  if (record_number < 0) return no_white_pages_line(run);
  unsigned char record[kWhitePagesRecordSize];
  if ((kept != nullptr ? kept->read_record(record, directory, record_number)
                       : read_white_pages_record(run, record, directory, record_number)) == 0) {
    return no_white_pages_line(run);
  }
  // The record's call sign must be the key itself (index and records in step).
  char record_call_sign[kRecordCallSignWidth + 1] = {};
  std::memcpy(record_call_sign, record, kRecordCallSignWidth);
  if (std::strcmp(record_call_sign, key) != 0) return no_white_pages_line(run);
  // The text has room for 161 characters and its NUL; a record without that NUL is cut there.
  char text[kRecordTextWidth] = {};
  std::memcpy(text, record + kRecordTextOffset, kRecordTextWidth - 1);
  run.catalogue.print_label(kLabelWhitePages);
  std::printf("%s\n", text);
  return 1;
}

int32_t find_white_pages_entry(DoorRun& run, const char* directory, const char* key) {
  char path[kPathRoom];
  if (!join_to_room(path, sizeof path, directory, format::kWhitePagesIndexName)) return -1;
  platform::File index;
  if (!run.open_file(index, path, platform::FileMode::kBinary, platform::FileReads::kScattered)) {
    return -1;
  }
  return search_open_index(index, key, nullptr);
}

int read_white_pages_record(DoorRun& run, unsigned char record[kWhitePagesRecordSize],
                            const char* directory, int32_t record_number) {
  char path[kPathRoom];
  if (record_number < 0) return 0;
  if (!join_to_room(path, sizeof path, directory, format::kWhitePagesRecordsName)) return 0;
  if (static_cast<int64_t>(record_number) * kWhitePagesRecordSize > INT32_MAX) return 0;
  platform::File records;
  if (!run.open_file(records, path, platform::FileMode::kBinary, platform::FileReads::kScattered)) {
    return 0;
  }
  return read_record_at(records, record, record_number);
}

KeptWhitePagesFiles::KeptWhitePagesFiles(DoorRun& run) : run_(run) {}
KeptWhitePagesFiles::~KeptWhitePagesFiles() = default;

// Opens `file` (the directory's file `name`) unless it is open already; files of another
// directory are let go first, with the entries read from them.
bool KeptWhitePagesFiles::open_kept(platform::File& file, const char* directory, const char* name) {
  if (std::strcmp(directory_, directory) != 0) {
    index_.close();
    records_.close();
    index_held_ = IndexHeld::kNotTried;
    if (probed_ != nullptr) probed_->clear();
    copy_cut(directory_, sizeof directory_, directory);
  }
  if (platform::file_is_open(file)) return true;
  char path[kPathRoom];
  return join_to_room(path, sizeof path, directory, name) &&
         run_.open_file(file, path, platform::FileMode::kBinary, platform::FileReads::kScattered);
}

int32_t KeptWhitePagesFiles::find_entry(const char* directory, const char* key) {
  if (!open_kept(index_, directory, format::kWhitePagesIndexName)) return -1;
  if (index_held_ == IndexHeld::kNotTried) {
    index_held_ = index_.map_whole(kIndexInMemoryLimit) ? IndexHeld::kInMemory : IndexHeld::kRead;
  }
  if (index_held_ == IndexHeld::kInMemory) {
    return index_.search_mapped(search_index_in_memory, key, -1);
  }
  if (probed_ == nullptr) probed_ = std::make_unique<ProbedEntries>();
  return search_open_index(index_, key, probed_.get());
}

int KeptWhitePagesFiles::read_record(unsigned char record[kWhitePagesRecordSize],
                                     const char* directory, int32_t record_number) {
  if (record_number < 0) return 0;
  if (!open_kept(records_, directory, format::kWhitePagesRecordsName)) return 0;
  return read_record_at(records_, record, record_number);
}

}  // namespace keldrun
