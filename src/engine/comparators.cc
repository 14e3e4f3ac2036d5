// SPDX-License-Identifier: MIT
// The comparators of the four databases: a search key against one record line, below 0
// when the key sorts before the line. Fields are compared as unsigned byte strings.
#include <cstring>

#include "engine/database.h"
#include "engine/search_window.h"
#include "format/record_layout.h"

namespace keldrun {

namespace {

// The characters of each field that take part in a comparison.
constexpr int kLastNameCompared = static_cast<int>(format::kLastNameCompared);
constexpr int kZipCompared = static_cast<int>(format::kZipCompared);
constexpr int kStateCompared = static_cast<int>(format::kStateCompared);
constexpr int kCityCompared = static_cast<int>(format::kCityCompared);

int sign_of(int value) {
  return (value > 0) - (value < 0);
}

// The call-sign order: digit, suffix field, then prefix field (positions 2-5, 0, 1).
// Characters after an early end of the text read as NULs.
constexpr size_t kCallSignLength = format::kCallSignLength;

void callsign_in_search_order(const char* text, char (&ordered)[kCallSignLength + 1]) {
  char plain[kCallSignLength] = {};
  for (size_t i = 0; i < kCallSignLength && text[i] != '\0'; ++i) plain[i] = text[i];
  for (size_t i = 0; i < kCallSignLength; ++i) ordered[i] = plain[format::kCallSignOrder[i]];
  ordered[kCallSignLength] = '\0';
}

}  // namespace

int compare_callsign(const char* key, const char* line) {
  char ordered_key[kCallSignLength + 1];
  char ordered_line[kCallSignLength + 1];
  callsign_in_search_order(key, ordered_key);
  callsign_in_search_order(line, ordered_line);
  return sign_of(std::strncmp(ordered_key, ordered_line, kCallSignLength));
}

int compare_last_name(const SessionState& state, const char* line) {
  char last_name[kLastNameCompared + 1];
  last_name[0] = '\0';
  get_field(last_name, line, format::kFieldLastName, kLastNameCompared);
  // Over the typed length only: a stored name that begins with the typed text is equal.
  return sign_of(std::strncmp(state.last_name, last_name, std::strlen(state.last_name)));
}

int compare_zip_prefix(const char* zip_key, const char* line) {
  char zip[kZipCompared + 1];
  zip[0] = '\0';
  get_field(zip, line, format::kFieldZip, kZipCompared);
  return sign_of(std::strncmp(zip_key, zip, std::strlen(zip_key)));
}

int compare_zip_exact(const char* zip_key, const char* line) {
  char zip[kZipCompared + 1];
  zip[0] = '\0';
  get_field(zip, line, format::kFieldZip, kZipCompared);
  return sign_of(std::strncmp(zip_key, zip, kZipCompared));
}

int16_t city_compare(const char* city_key, const char* line) {
  char state[kStateCompared + 1];
  state[0] = '\0';
  get_field(state, line, format::kFieldState, kStateCompared);
  int order = std::strncmp(city_key, state, kStateCompared);
  if (order != 0) return static_cast<int16_t>(sign_of(order));
  char city[kCityCompared + 1];
  city[0] = '\0';
  get_field(city, line, format::kFieldCity, kCityCompared);
  // The city part starts at the key's third character; a key shorter than the state code
  // has no city part.
  const char* key_city =
      std::strlen(city_key) >= format::kStateCompared ? city_key + kStateCompared : "";
  return static_cast<int16_t>(sign_of(std::strncmp(key_city, city, kCityCompared)));
}

}  // namespace keldrun
