// SPDX-License-Identifier: MIT
// The key forms of the sparse indexes (see index_key.h).
#include "format/index_key.h"

#include <cstring>

namespace keldrun::format {

namespace {

constexpr size_t kNameIndexLastNameLength = 9;
constexpr size_t kCallSignIndexFrom = 2;  // the digit
constexpr size_t kCallSignIndexTo = 6;    // past the suffix field

// Appends `text` at `at` as far as `width` allows; returns the new end.
size_t append(unsigned char* out, size_t at, size_t width, std::string_view text) {
  for (size_t i = 0; i < text.size() && at < width; ++i) {
    out[at++] = static_cast<unsigned char>(text[i]);
  }
  return at;
}

}  // namespace

void index_key(Database database, std::string_view first, std::string_view second,
               unsigned char* out, size_t width) {
  std::memset(out, 0, width);
  switch (database) {
    case Database::kCallsign:
      for (size_t i = kCallSignIndexFrom; i < kCallSignIndexTo && i < first.size(); ++i) {
        if (i - kCallSignIndexFrom < width) out[i - kCallSignIndexFrom] = first[i];
      }
      return;
    case Database::kName: {
      size_t i = 0;
      for (; i < kNameIndexLastNameLength && i < first.size(); ++i) out[i] = first[i];
      for (; i < kNameIndexLastNameLength; ++i) out[i] = ' ';
      out[kNameIndexLastNameLength] = second.empty() ? 0 : static_cast<unsigned char>(second[0]);
      return;
    }
    case Database::kZip:
    case Database::kCity:
      append(out, append(out, 0, width, first), width, second);
      return;
  }
}

int compare_index_keys(const unsigned char* a, const unsigned char* b, size_t compared) {
  for (size_t i = 0; i < compared; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

}  // namespace keldrun::format
