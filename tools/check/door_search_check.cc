// Verifying the door's searches over a database (see door_search_check.h).
#include "check/door_search_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/database_lines.h"
#include "engine/index_entries.h"
#include "engine/search_window.h"
#include "platform/regular_file.h"
#include "records/call_sign.h"
#include "records/record_fields.h"

namespace keldrun::tools::check {

namespace {

constexpr std::size_t kLastNameRoom = 20;
constexpr std::size_t kZipRoom = 6;
constexpr std::size_t kCityRoom = 40;
constexpr std::size_t kLastNameCompared = 40;
constexpr std::size_t kCityCompared = 38;
// Searches between two reports of progress.
constexpr std::size_t kSearchesPerReport = 4096;

// One search to make: the key of line `line` and the line the search must find.
struct Search {
  uint32_t line;
  uint32_t expected_line;
};

std::string key_of(format::Database database, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case format::Database::kCallsign:
      return std::string(line.substr(0, records::kCallSignLength));
    case format::Database::kName:
      return std::string(f.field[2].substr(0, kLastNameRoom));
    case format::Database::kZip:
      return std::string(f.field[8].substr(0, kZipRoom));
    case format::Database::kCity:
      return (std::string(f.field[7].substr(0, 2)) + std::string(f.field[6])).substr(0, kCityRoom);
  }
  return "";
}

// Whether the door's scan takes `line` as a match for `key`.
bool matches(format::Database database, const std::string& key, std::string_view line) {
  records::RecordFields f = records::split_stored_line(line);
  switch (database) {
    case format::Database::kCallsign:
      return line.substr(0, records::kCallSignLength) == key;
    case format::Database::kName:
      return f.field[2].substr(0, kLastNameCompared).substr(0, key.size()) == key;
    case format::Database::kZip:
      return f.field[8].substr(0, kZipRoom) == key;
    case format::Database::kCity:
      return f.field[7].substr(0, 2) == std::string_view(key).substr(0, 2) &&
             f.field[6].substr(0, kCityCompared) == std::string_view(key).substr(2);
  }
  return false;
}

// The searches: one per distinct key, each expecting the first line that matches it.
std::vector<Search> plan_searches(const DatabaseText& text) {
  std::vector<Search> searches;
  std::string previous_key;
  std::size_t first = 1;
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    std::string key = key_of(text.database, text.line(i));
    if (i > 1 && key == previous_key) continue;
    while (first < i && !matches(text.database, key, text.line(first))) ++first;
    searches.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(first)});
    previous_key = key;
  }
  return searches;
}

// The door's search for `key`, in the form its look-up gives it: the key in the room the
// door keeps it in.
SearchOutcome door_search(format::Database database, const std::string& key, IndexEntries& index,
                          DatabaseLines& lines) {
  char text[kCityRoom + 1] = {};
  SessionState names;
  switch (database) {
    case format::Database::kCallsign:
      std::memcpy(text, key.data(), std::min(key.size(), records::kCallSignLength));
      return search_lines(callsign_search_key(text), index, lines);
    case format::Database::kName:
      std::memcpy(names.last_name, key.data(), std::min(key.size(), kLastNameRoom));
      return search_lines(name_search_key(names), index, lines);
    case format::Database::kZip:
      std::memcpy(text, key.data(), std::min(key.size(), kZipRoom));
      return search_lines(zip_search_key(text), index, lines);
    case format::Database::kCity:
      break;
  }
  std::memcpy(text, key.data(), std::min(key.size(), kCityRoom));
  return search_lines(city_search_key(text), index, lines);
}

// What a search that missed its line came to, as the problem says it.
std::string what_it_came_to(const DatabaseText& text, const SearchOutcome& outcome) {
  switch (outcome.status) {
    case SearchStatus::kFound:
      return "it finds offset " + std::to_string(outcome.offset) + " (line " +
             std::to_string(text.line_at(static_cast<uint64_t>(outcome.offset)) + 1) + ")";
    case SearchStatus::kAbsent:
    case SearchStatus::kEndOfFile:
      return "it finds nothing";
    case SearchStatus::kDamaged:
      return "the bisection gave up";
    case SearchStatus::kCannotOpen:
    case SearchStatus::kCannotRead:
      break;
  }
  return "its index cannot be read";
}

}  // namespace

bool check_door_searches(const std::string& index_path, const DatabaseText& text,
                         ProblemList& problems, const SearchProgress& progress) {
  std::vector<Search> searches = plan_searches(text);
  if (searches.empty()) return true;
  std::string index_bytes;
  std::string error;
  if (!platform::read_regular_file(index_path, index_bytes, error)) {
    problems.add("the door's searches cannot read the index: " + error);
    return false;
  }
  TextIndexEntries index(reinterpret_cast<const unsigned char*>(index_bytes.data()),
                         index_bytes.size());
  TextLines lines(text.bytes.data(), text.bytes.size());
  bool ok = true;
  for (std::size_t s = 0; s < searches.size(); ++s) {
    if (progress && s % kSearchesPerReport == 0) progress(s, searches.size());
    const Search& search = searches[s];
    const std::string key = key_of(text.database, text.line(search.line));
    const SearchOutcome outcome = door_search(text.database, key, index, lines);
    const uint32_t expected = text.line_starts[search.expected_line];
    if (outcome.status == SearchStatus::kFound && static_cast<uint32_t>(outcome.offset) == expected) {
      continue;
    }
    problems.add(search.line + 1, text.line_starts[search.line],
                 "the door's search for \"" + key + "\" should find offset " +
                     std::to_string(expected) + " (line " +
                     std::to_string(search.expected_line + 1) + "); " +
                     what_it_came_to(text, outcome));
    ok = false;
  }
  if (progress) progress(searches.size(), searches.size());
  return ok;
}

}  // namespace keldrun::tools::check
