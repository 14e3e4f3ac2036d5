// SPDX-License-Identifier: MIT
// The key forms of the sparse indexes (database_table.h): what the door's index search
// compares with the entries, and what the builder writes as each block's entry. One rule for
// both, so that a key found by the one is the key stored by the other.
//
//   call-sign  the call sign's positions 2 to 5 (digit and suffix field; the prefix field is
//              not in the index)
//   name       the last name's first 9 characters blank-padded to nine, then the first
//              character of the first name (NUL when it is empty)
//   ZIP        the ZIP or postal code
//   city       the state code followed by the city
//
// Keys compare as NUL-terminated texts, unsigned byte by byte, over a compared length.
#pragma once

#include <cstddef>
#include <string_view>

#include "format/database_table.h"

namespace keldrun::format {

// Room the name key needs: nine characters of the last name and one of the first name.
constexpr size_t kNameIndexKeyLength = 10;

// Writes the key of `database` into `out`, `width` bytes, NUL after the key's characters (a
// key longer than `width` is cut). `first` and `second` are its texts: the call sign; the last
// name and the first name; the ZIP code; the state code and the city (or the two already
// joined in `first`). `width` is at least kNameIndexKeyLength for the name key.
void index_key(Database database, std::string_view first, std::string_view second,
               unsigned char* out, size_t width);

// Compares two keys over at most `compared` bytes: the first differing byte decides; a NUL in
// both at the same place, or reaching the compared length, means equal. -1, 0 or 1.
int compare_index_keys(const unsigned char* a, const unsigned char* b, size_t compared);

}  // namespace keldrun::format
