// SPDX-License-Identifier: MIT
// The four databases as the builder and checker see them: file names, the byte strings whose
// unsigned byte order is each database's order, and the key forms of the sparse index entries.
//
// Orders (fields compared as whole texts, a shorter text before a longer one it begins):
//   call-sign "tarvo1.dat": call sign in call-sign order (digit, suffix, prefix)
//   name      "tarvo2.dat": last name (2), first name (3), then initial (4), call sign
//   ZIP       "tarvo3.dat": ZIP or postal code (8), then last, first name, initial, call sign
//   city      "tarvo4.dat": state (7), city (6), then last, first name, initial, call sign
// The search order is the part the door's searches depend on (call sign; last and first name;
// ZIP; state and city); the rest only makes equal keys list in a sensible order. Lines equal
// in the whole sort key keep the order of the records file.
#pragma once

#include <cstddef>
#include <string_view>

#include "format/database_table.h"
#include "records/record_fields.h"

namespace keldrun::tools::records {

using format::kAllDatabases;
using format::kDatabaseCount;

const char* database_file_name(format::Database database);  // "tarvo1.dat" to "tarvo4.dat"
const char* index_file_name(format::Database database);     // "tarvo1x.dat" to "tarvo4x.dat"
const char* database_title(format::Database database);      // "call-sign", "name", "ZIP", "city"
inline int database_number(format::Database database) {
  return format::database_format(database).number;
}

// Room that any key below needs: a stored line is at most 253 characters.
constexpr std::size_t kSortKeyRoom = 320;

// Every key below is formed from fields 0 to 8 alone (key_fields_of gives them).
//
// The full sort key (search order, then tie-breaks), fields joined by NUL bytes (no field holds
// a byte below 0x20). Writes at most kSortKeyRoom bytes; returns the length.
std::size_t sort_key(format::Database database, const RecordFields& fields, char* out);

// The search-order part of the sort key alone; a sorted database never has a line whose search
// key is below the one before it.
std::size_t search_order_key(format::Database database, const RecordFields& fields, char* out);

// Index entries: entry_size bytes, compared as NUL-terminated texts over the compared length.
//   call-sign: 4 bytes, digit and suffix field            (compared 4)
//   name:     11 bytes, last name's first 9 characters blank-padded, the first character of
//             the first name (NUL when empty), one byte never compared (NUL)   (compared 10)
//   ZIP:       6 bytes, the first 6 characters of field 8, NUL-padded          (compared 6)
//   city:      8 bytes, the first 8 characters of state and city, NUL-padded   (compared 8)
using format::kLongestIndexEntry;
std::size_t index_entry_size(format::Database database);
std::size_t index_compared_length(format::Database database);

// The index form of the key of a line (entry_size bytes).
void index_entry_form(format::Database database, const RecordFields& fields, unsigned char* out);

// Compares two entries the way the door compares a key with an entry.
int compare_index_entries(format::Database database, const unsigned char* a,
                          const unsigned char* b);

}  // namespace keldrun::tools::records
