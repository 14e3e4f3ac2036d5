// The binary search over a sparse index, one scheme with four instances (call sign, name,
// ZIP, city) that differ in key and compared length. Each search owns its file and the
// header it read, and reports failures in its result.
#include "engine/index_search.h"

#include <cstddef>
#include <cstring>

#include "engine/database_generation.h"
#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/session_context.h"

namespace keldrun {

namespace {

constexpr int kIndexHeaderSize = 14;
// Widest entry the door supports; the keys are at most 10 characters (name index).
constexpr uint16_t kMaxEntrySize = 64;

struct IndexInstance {
  const char* file_name;
  bool compares_all_but_last_byte;  // name index: entry_size - 1 bytes are compared
};

constexpr IndexInstance kCallsignIndex{"tarvo1x.dat", false};
constexpr IndexInstance kNameIndex{"tarvo2x.dat", true};
constexpr IndexInstance kZipIndex{"tarvo3x.dat", false};
constexpr IndexInstance kCityIndex{"tarvo4x.dat", false};

uint16_t little_endian_16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void failed(IndexSearchResult& result, IndexSearchResult::Status status, const char* path) {
  result.status = status;
  copy_cut(result.path, sizeof result.path, path);
}

// Builds the index path, opens the index, reads its header into the result and sets the
// range up for the first probe. Fails when the file cannot be opened or its entries have a
// width the door cannot read; the file is then closed.
bool open_index(const IndexInstance& instance, platform::File& file, char (&path)[kPathRoom],
                IndexRange& range, IndexSearchResult& result) {
  hold_database_generation();
  if (!join_to_room(path, sizeof path, session().database_dir, instance.file_name)) {
    char whole[kReportedPathRoom];
    join_to_room(whole, sizeof whole, session().database_dir, instance.file_name);
    failed(result, IndexSearchResult::kCannotOpen, whole);
    return false;
  }
  if (!platform::file_open_read(file, path, platform::FileMode::kBinary)) {
    failed(result, IndexSearchResult::kCannotOpen, path);
    return false;
  }
  // A header cut short leaves zeros, which the entry-width check below turns into a read
  // failure, as the entries of such a file cannot be read anyway.
  unsigned char header[kIndexHeaderSize] = {};
  platform::file_read(file, header, sizeof header);
  result.header.entry_size = little_endian_16(header + 2);
  result.header.entry_count = static_cast<int16_t>(little_endian_16(header + 4));
  result.header.block_size = little_endian_16(header + 10);
  if (result.header.entry_size == 0 || result.header.entry_size > kMaxEntrySize) {
    platform::file_close(file);
    failed(result, IndexSearchResult::kCannotRead, path);
    return false;
  }
  range.low = 0;
  range.high = result.header.entry_count;
  range.probe = static_cast<int16_t>((range.high - range.low) / 2);
  return true;
}

// Runs the probes of an opened index and chooses the block, closing the file. A key equal to
// an entry goes below it, so the search ends at the last entry strictly below the key and
// the block chosen holds the first record of the key even when its records span blocks.
void probe_index(const IndexInstance& instance, platform::File& file, const char* path,
                 IndexRange& range, const char* key, IndexSearchResult& result) {
  size_t entry_size = result.header.entry_size;
  size_t compared = instance.compares_all_but_last_byte ? entry_size - 1 : entry_size;
  char entry[kMaxEntrySize + 1];
  for (;;) {
    if (range.probe < 0 ||
        !platform::file_seek(file, index_entry_offset(result.header, range.probe)) ||
        platform::file_read(file, entry, entry_size) != static_cast<long>(entry_size)) {
      platform::file_close(file);
      failed(result, IndexSearchResult::kCannotRead, path);
      return;
    }
    entry[entry_size] = '\0';
    int order = std::strncmp(key, entry, compared);
    bool more = order > 0 ? range_go_higher(range) : range_go_lower(range);
    if (!more) break;
  }
  platform::file_close(file);
  result.status = IndexSearchResult::kBlockChosen;
  result.block_offset =
      static_cast<int32_t>(range.low) * static_cast<int32_t>(result.header.block_size);
}

IndexSearchResult search_index(const IndexInstance& instance, const char* key) {
  IndexSearchResult result;
  platform::File file;
  char path[kPathRoom];
  IndexRange range;
  if (open_index(instance, file, path, range, result)) {
    probe_index(instance, file, path, range, key, result);
  }
  return result;
}

// One range step after the bound has been moved: false when at most one entry remains.
bool next_probe(IndexRange& range) {
  int span = range.high - range.low;
  if (span <= 1) return false;
  range.probe = static_cast<int16_t>(range.low + span / 2);
  return true;
}

}  // namespace

int32_t index_entry_offset(const IndexHeader& header, int16_t n) {
  return kIndexHeaderSize + static_cast<int32_t>(n) * static_cast<int32_t>(header.entry_size);
}

bool range_go_lower(IndexRange& range) {
  range.high = range.probe;
  return next_probe(range);
}

bool range_go_higher(IndexRange& range) {
  range.low = range.probe;
  return next_probe(range);
}

IndexSearchResult search_callsign_index(const char* callsign_key) {
  // Digit and suffix field: positions 2 to 5; the prefix field is not in the index.
  char key[5] = {};
  size_t length = std::strlen(callsign_key);
  for (size_t i = 2; i < 6 && i < length; ++i) key[i - 2] = callsign_key[i];
  return search_index(kCallsignIndex, key);
}

IndexSearchResult search_name_index(const SessionState& state) {
  // Nine characters of the last name, blank-padded, then the first name's first character.
  char key[11] = {};
  size_t i = 0;
  for (; i < 9 && state.last_name[i] != '\0'; ++i) key[i] = state.last_name[i];
  for (; i < 9; ++i) key[i] = ' ';
  key[9] = state.first_name[0];
  return search_index(kNameIndex, key);
}

IndexSearchResult search_zip_index(const char* zip_key) {
  return search_index(kZipIndex, zip_key);
}

IndexSearchResult search_city_index(const char* city_key) {
  return search_index(kCityIndex, city_key);
}

}  // namespace keldrun
