// The binary search over a sparse index, one scheme with four instances (call sign, name,
// ZIP, city) that differ in key, compared length and the words of a read failure.
#include "engine/index_search.h"

#include <cstddef>
#include <cstring>

#include "engine/database_generation.h"
#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/failure.h"
#include "session/session_context.h"

namespace keldrun {

IndexHeader index_header;

namespace {

constexpr int kIndexHeaderSize = 14;
// Widest entry the door supports; the keys are at most 10 characters (name index).
constexpr uint16_t kMaxEntrySize = 64;

// The name index stays open in a module-level file between its opening and the end of its
// search; the other three indexes are kept by their search alone.
platform::File name_index_file;

struct IndexInstance {
  const char* file_name;
  bool compares_all_but_last_byte;  // name index: entry_size - 1 bytes are compared
  bool path_in_read_failure;        // call-sign, ZIP, city: message 36 is followed by the path
};

constexpr IndexInstance kCallsignIndex{"tarvo1x.dat", false, true};
constexpr IndexInstance kNameIndex{"tarvo2x.dat", true, false};
constexpr IndexInstance kZipIndex{"tarvo3x.dat", false, true};
constexpr IndexInstance kCityIndex{"tarvo4x.dat", false, true};

[[noreturn]] void report_index_read_failure(const IndexInstance& instance, const char* path) {
  if (instance.path_in_read_failure) report_read_failure_with_path(path);
  report_read_failure();
}

uint16_t little_endian_16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Builds the index path, opens the index, reads its header into index_header and sets the
// range up for the first probe. Ends the run when the file cannot be opened or its entries
// have a width the door cannot read.
void open_index(const IndexInstance& instance, platform::File& file, char (&path)[kPathRoom],
                IndexRange& range) {
  hold_database_generation();
  if (!join_to_room(path, sizeof path, session().database_dir, instance.file_name)) {
    char whole[kPathRoom + 16];
    join_to_room(whole, sizeof whole, session().database_dir, instance.file_name);
    report_open_failure(whole);
  }
  if (!platform::file_open_read(file, path, platform::FileMode::kBinary)) {
    report_open_failure(path);
  }
  // A header cut short leaves zeros, which the entry-width check below turns into a read
  // failure, as the entries of such a file cannot be read anyway.
  unsigned char header[kIndexHeaderSize] = {};
  platform::file_read(file, header, sizeof header);
  index_header.entry_size = little_endian_16(header + 2);
  index_header.entry_count = static_cast<int16_t>(little_endian_16(header + 4));
  index_header.block_size = little_endian_16(header + 10);
  if (index_header.entry_size == 0 || index_header.entry_size > kMaxEntrySize) {
    report_index_read_failure(instance, path);
  }
  range.low = 0;
  range.high = index_header.entry_count;
  range.probe = static_cast<int16_t>((range.high - range.low) / 2);
}

void open_name_index(char (&path)[kPathRoom], IndexRange& range) {
  open_index(kNameIndex, name_index_file, path, range);
}

// Runs the probes of an opened index and returns the chosen block's offset. A key equal to
// an entry goes below it, so the search ends at the last entry strictly below the key and
// the block chosen holds the first record of the key even when its records span blocks.
int32_t probe_index(const IndexInstance& instance, platform::File& file, const char* path,
                    IndexRange& range, const char* key) {
  size_t entry_size = index_header.entry_size;
  size_t compared = instance.compares_all_but_last_byte ? entry_size - 1 : entry_size;
  char entry[kMaxEntrySize + 1];
  for (;;) {
    if (range.probe < 0 || !platform::file_seek(file, index_entry_offset(range.probe)) ||
        platform::file_read(file, entry, entry_size) != static_cast<long>(entry_size)) {
      report_index_read_failure(instance, path);
    }
    entry[entry_size] = '\0';
    int order = std::strncmp(key, entry, compared);
    bool more = order > 0 ? range_go_higher(range) : range_go_lower(range);
    if (!more) break;
  }
  platform::file_close(file);
  return static_cast<int32_t>(range.low) * static_cast<int32_t>(index_header.block_size);
}

int32_t search_index(const IndexInstance& instance, const char* key) {
  platform::File file;
  char path[kPathRoom];
  IndexRange range;
  open_index(instance, file, path, range);
  return probe_index(instance, file, path, range, key);
}

// One range step after the bound has been moved: false when at most one entry remains.
bool next_probe(IndexRange& range) {
  int span = range.high - range.low;
  if (span <= 1) return false;
  range.probe = static_cast<int16_t>(range.low + span / 2);
  return true;
}

}  // namespace

int32_t index_entry_offset(int16_t n) {
  return kIndexHeaderSize + static_cast<int32_t>(n) * static_cast<int32_t>(index_header.entry_size);
}

bool range_go_lower(IndexRange& range) {
  range.high = range.probe;
  return next_probe(range);
}

bool range_go_higher(IndexRange& range) {
  range.low = range.probe;
  return next_probe(range);
}

int32_t search_callsign_index(const char* callsign_key) {
  // Digit and suffix field: positions 2 to 5; the prefix field is not in the index.
  char key[5] = {};
  size_t length = std::strlen(callsign_key);
  for (size_t i = 2; i < 6 && i < length; ++i) key[i - 2] = callsign_key[i];
  return search_index(kCallsignIndex, key);
}

int32_t search_name_index(const SessionState& state) {
  // Nine characters of the last name, blank-padded, then the first name's first character.
  char key[11] = {};
  size_t i = 0;
  for (; i < 9 && state.last_name[i] != '\0'; ++i) key[i] = state.last_name[i];
  for (; i < 9; ++i) key[i] = ' ';
  key[9] = state.first_name[0];
  char path[kPathRoom];
  IndexRange range;
  open_name_index(path, range);
  return probe_index(kNameIndex, name_index_file, path, range, key);
}

int32_t search_zip_index(const char* zip_key) {
  return search_index(kZipIndex, zip_key);
}

int32_t search_city_index(const char* city_key) {
  return search_index(kCityIndex, city_key);
}

void reset_index_search_for_fuzzing() {
  platform::file_close(name_index_file);
  index_header = IndexHeader{};
}

}  // namespace keldrun
