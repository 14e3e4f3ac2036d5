// SPDX-License-Identifier: MIT
// The four databases of the directory: one table that the door and every tool read for a
// database's number, file names and title. Each is the same record lines sorted on its own
// key, with a sparse index beside it:
//
//   1 call-sign "tarvo1.dat" / "tarvo1x.dat": the call sign in call-sign order (digit,
//     suffix field, prefix field: record_layout.h)
//   2 name      "tarvo2.dat" / "tarvo2x.dat": last name, then first name, initial, call sign
//   3 ZIP       "tarvo3.dat" / "tarvo3x.dat": ZIP or postal code, then the names, call sign
//   4 city      "tarvo4.dat" / "tarvo4x.dat": state, city, then the names, call sign
//
// Fields compare as unsigned byte strings, a shorter text before a longer one it begins.
// The searches depend on the first part of each order (call sign; last and first name; ZIP;
// state and city); the rest lists equal keys in a sensible order.
//
// Index entries, entry_size bytes compared as NUL-terminated texts over the compared length:
//   call-sign  4 bytes: digit and suffix field                                (compared 4)
//   name      11 bytes: the last name's first 9 characters blank-padded, the first
//             character of the first name (NUL when empty), one byte never compared (10)
//   ZIP        6 bytes: the first 6 characters of field 8, NUL-padded         (compared 6)
//   city       8 bytes: the first 8 characters of state and city, NUL-padded  (compared 8)
#pragma once

#include <cstddef>

namespace keldrun::format {

enum class Database { kCallsign = 0, kName = 1, kZip = 2, kCity = 3 };
constexpr int kDatabaseCount = 4;
constexpr Database kAllDatabases[kDatabaseCount] = {Database::kCallsign, Database::kName,
                                                    Database::kZip, Database::kCity};

struct DatabaseFormat {
  int number;               // 1 to 4, the digit of the file names and the index mark
  const char* text_file;    // "tarvo1.dat"
  const char* index_file;   // "tarvo1x.dat"
  const char* title;        // "call-sign"
  size_t index_entry_size;  // bytes of one index entry
  size_t index_compared;    // bytes of an entry the index search compares
};

constexpr DatabaseFormat kDatabaseFormats[kDatabaseCount] = {
    {1, "tarvo1.dat", "tarvo1x.dat", "call-sign", 4, 4},
    {2, "tarvo2.dat", "tarvo2x.dat", "name", 11, 10},
    {3, "tarvo3.dat", "tarvo3x.dat", "ZIP", 6, 6},
    {4, "tarvo4.dat", "tarvo4x.dat", "city", 8, 8},
};

constexpr const DatabaseFormat& database_format(Database database) {
  return kDatabaseFormats[static_cast<int>(database)];
}

constexpr size_t kLongestIndexEntry = 11;

// The files of one generation of the directory, the set every build writes: each database
// followed by its index.
constexpr int kGenerationFileCount = 2 * kDatabaseCount;
constexpr const char* kGenerationFiles[kGenerationFileCount] = {
    kDatabaseFormats[0].text_file,  kDatabaseFormats[0].index_file, kDatabaseFormats[1].text_file,
    kDatabaseFormats[1].index_file, kDatabaseFormats[2].text_file,  kDatabaseFormats[2].index_file,
    kDatabaseFormats[3].text_file,  kDatabaseFormats[3].index_file,
};

}  // namespace keldrun::format
