// SPDX-License-Identifier: MIT
// The index search over either source of entries, and the door's search of an index file.
#include "engine/index_search.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/database_generation.h"
#include "format/database_table.h"
#include "format/index_key.h"
#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/door_run.h"
#include "session/session_context.h"

namespace keldrun {

namespace {

// Room of a key as the index compares it: at most the widest entry the door reads.
constexpr size_t kIndexKeyRoom = format::kMaxIndexEntrySize + 1;

// The key as the index compares it (format/index_key.h), NUL-terminated: the name key from
// the state's names, the others from the key's text (the city key already holds the state
// code and the city).
void index_key_of(const SearchKey& key, unsigned char (&out)[kIndexKeyRoom]) {
  if (key.database == format::Database::kName) {
    // Bounded by their rooms: a state file's texts need not end in a NUL.
    const SessionState& names = *key.names;
    const std::string_view last(names.last_name, strnlen(names.last_name, sizeof names.last_name));
    const std::string_view first(names.first_name,
                                 strnlen(names.first_name, sizeof names.first_name));
    format::index_key(key.database, last, first, out, kIndexKeyRoom - 1);
  } else {
    format::index_key(key.database, key.text, {}, out, kIndexKeyRoom - 1);
  }
  out[kIndexKeyRoom - 1] = 0;
}

// One range step after the bound has been moved: false when at most one entry remains.
bool next_probe(IndexRange& range) {
  int span = range.high - range.low;
  if (span <= 1) return false;
  range.probe = static_cast<int16_t>(range.low + span / 2);
  return true;
}

IndexSearchResult cannot_read(const format::IndexFileHeader& header) {
  IndexSearchResult result;
  result.status = IndexSearchResult::kCannotRead;
  result.header = header;
  return result;
}

}  // namespace

bool range_go_lower(IndexRange& range) {
  range.high = range.probe;
  return next_probe(range);
}

bool range_go_higher(IndexRange& range) {
  range.low = range.probe;
  return next_probe(range);
}

IndexSearchResult probe_index(const SearchKey& key, IndexEntries& entries) {
  const format::IndexFileHeader& header = entries.header();
  // A header cut short reads as zeros, which this check turns into a read failure, as the
  // entries of such a file cannot be read anyway.
  if (header.entry_size == 0 || header.entry_size > format::kMaxIndexEntrySize) {
    return cannot_read(header);
  }
  // The name index's last byte is never compared; the other indexes compare whole entries.
  const format::DatabaseFormat& layout = format::database_format(key.database);
  const size_t uncompared = layout.index_entry_size - layout.index_compared;
  const size_t compared = header.entry_size - uncompared;
  unsigned char index_key[kIndexKeyRoom];
  index_key_of(key, index_key);
  IndexRange range;
  range.high = header.entry_count;
  range.probe = static_cast<int16_t>((range.high - range.low) / 2);
  char entry[format::kMaxIndexEntrySize + 1];
  for (;;) {
    if (!entries.read_entry(range.probe, entry)) return cannot_read(header);
    entry[header.entry_size] = '\0';
    const int order = format::compare_index_keys(
        index_key, reinterpret_cast<const unsigned char*>(entry), compared);
    if (!(order > 0 ? range_go_higher(range) : range_go_lower(range))) break;
  }
  IndexSearchResult result;
  result.status = IndexSearchResult::kBlockChosen;
  result.block_offset = static_cast<int32_t>(range.low) * static_cast<int32_t>(header.block_size);
  result.header = header;
  return result;
}

IndexSearchResult search_index_file(DoorRun& run, const SearchKey& key) {
  hold_database_generation(run);
  const char* name = format::database_format(key.database).index_file;
  IndexSearchResult result;
  char path[kPathRoom];
  if (!join_to_room(path, sizeof path, run.context.database_dir, name)) {
    // A path longer than its room is never cut: it is reported whole.
    join_to_room(result.path, sizeof result.path, run.context.database_dir, name);
    return result;
  }
  platform::File file;
  if (!run.open_file(file, path, platform::FileMode::kBinary)) {
    copy_cut(result.path, sizeof result.path, path);
    return result;
  }
  FileIndexEntries entries(file);
  result = probe_index(key, entries);
  if (result.status == IndexSearchResult::kCannotRead) {
    copy_cut(result.path, sizeof result.path, path);
  }
  return result;
}

IndexSearchResult search_callsign_index(DoorRun& run, const char* callsign_key) {
  return search_index_file(run, callsign_search_key(callsign_key));
}

IndexSearchResult search_name_index(DoorRun& run, const SessionState& state) {
  return search_index_file(run, name_search_key(state));
}

IndexSearchResult search_zip_index(DoorRun& run, const char* zip_key) {
  return search_index_file(run, zip_search_key(zip_key));
}

IndexSearchResult search_city_index(DoorRun& run, const char* city_key) {
  return search_index_file(run, city_search_key(city_key));
}

}  // namespace keldrun
