// SPDX-License-Identifier: MIT
// The host's user file "INF.SYS" in its system directory: one record of 360 bytes a user,
// record N at byte N x 360 (a signed 32-bit offset). The door reads three fields of it:
//     0   6  user_text_u: the user's call sign ($U), NUL-terminated when shorter
//    93   1  language: 0 the default catalogue, N the N-th language of the configuration
//   139  12  user_text_i: the user's name ($I), NUL-terminated when shorter
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrun::format {

constexpr const char* kUserFileName = "INF.SYS";

constexpr size_t kUserRecordSize = 360;
constexpr size_t kUserCallSignAt = 0;
constexpr size_t kUserCallSignWidth = 6;
constexpr size_t kUserLanguageAt = 93;
constexpr size_t kUserNameAt = 139;
constexpr size_t kUserNameWidth = 12;

// The last record number whose record starts at a signed 32-bit offset.
constexpr int64_t kLastUserRecord = INT32_MAX / static_cast<int64_t>(kUserRecordSize);

}  // namespace keldrun::format
