// SPDX-License-Identifier: MIT
// The host's white-pages files, in the "\wp" directory under the host's system directory:
//
// "VOXA_WP.NDX": entries of 11 bytes sorted by key (unsigned bytes):
//   0  7  key: the call sign's letters and digits, NUL-padded
//   7  4  record number in "VOXA_WP.DAT" (signed 32-bit, little-endian)
// "VOXA_WP.DAT": records of 194 bytes:
//   0  32  the call sign, NUL-terminated (must equal the key that found the record)
//  32 162  the text of the line, NUL-terminated (at most 161 characters)
#pragma once

#include <cstddef>

namespace keldrun::format {

constexpr const char* kWhitePagesDirectory = "\\wp";
constexpr const char* kWhitePagesIndexName = "\\VOXA_WP.NDX";
constexpr const char* kWhitePagesRecordsName = "\\VOXA_WP.DAT";

constexpr size_t kWhitePagesEntrySize = 11;
constexpr size_t kWhitePagesKeyWidth = 7;
constexpr size_t kWhitePagesRecordNumberAt = 7;

constexpr size_t kWhitePagesRecordSize = 194;
constexpr size_t kWhitePagesCallSignWidth = 32;
constexpr size_t kWhitePagesTextAt = 32;
constexpr size_t kWhitePagesTextWidth = kWhitePagesRecordSize - kWhitePagesTextAt;
constexpr size_t kWhitePagesLongestText = kWhitePagesTextWidth - 1;

}  // namespace keldrun::format
