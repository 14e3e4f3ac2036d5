// SPDX-License-Identifier: MIT
// The state file: one SessionState of 98 bytes, packed with no header and no gaps, numbers
// little-endian. Offset and width of every field:
//
//   0  2  menu_state   signed 16-bit, 0 to 11
//   2  2  generation_tag  16 bits: the database generation match_pos and list_pos were
//                     read from (0 in a fresh state)
//   4  7  zip_key      up to 6 characters and a NUL
//  11  4  match_pos    signed 32-bit offset in the name database
//  15  4  list_pos     signed 32-bit offset where the next list page begins
//  19 21  last_name    up to 20 characters and a NUL
//  40  2  initial      one character and a NUL
//  42 12  first_name   up to 11 characters and a NUL
//  54  3  state_code   up to 2 characters and a NUL
//  57 41  city_key     state code and city, up to 40 characters and a NUL
#pragma once

#include <cstddef>

namespace keldrun::format {

struct StateField {
  size_t offset;
  size_t width;
};

constexpr StateField kStateMenuState{0, 2};
constexpr StateField kStateGenerationTag{2, 2};
constexpr StateField kStateZipKey{4, 7};
constexpr StateField kStateMatchPos{11, 4};
constexpr StateField kStateListPos{15, 4};
constexpr StateField kStateLastName{19, 21};
constexpr StateField kStateInitial{40, 2};
constexpr StateField kStateFirstName{42, 12};
constexpr StateField kStateStateCode{54, 3};
constexpr StateField kStateCityKey{57, 41};

constexpr size_t kStateFileSize = 98;

static_assert(kStateCityKey.offset + kStateCityKey.width == kStateFileSize);

}  // namespace keldrun::format
