// SPDX-License-Identifier: MIT
// The key of one database search: which database, and what it is searched for.
#pragma once

#include "format/database_table.h"
#include "session/session_state.h"

namespace keldrun {

// `text` is the six-character call-sign key, zip_key or city_key; the name database takes
// last_name (and, for its index, first_name) from `names`.
struct SearchKey {
  format::Database database;
  const char* text = nullptr;
  const SessionState* names = nullptr;
};

constexpr SearchKey callsign_search_key(const char* callsign_key) {
  return {format::Database::kCallsign, callsign_key, nullptr};
}
constexpr SearchKey name_search_key(const SessionState& state) {
  return {format::Database::kName, nullptr, &state};
}
constexpr SearchKey zip_search_key(const char* zip_key) {
  return {format::Database::kZip, zip_key, nullptr};
}
constexpr SearchKey city_search_key(const char* city_key) {
  return {format::Database::kCity, city_key, nullptr};
}

}  // namespace keldrun
