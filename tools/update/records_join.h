// SPDX-License-Identifier: MIT
// Copying one input's records into the update's joined records file a piece at a time,
// taking the prints of its lines on the way, so that the join holds no more than a piece of
// the records however large they are. A last line without its line end gets one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "update/record_prints.h"

namespace keldrun::tools::update {

// Reads up to `count` bytes into `into`: the bytes delivered, 0 at the end, or -1 with
// `error` set.
using ReadPiece = std::function<long(char* into, std::size_t count, std::string& error)>;
// Writes `count` bytes; false with `error` set.
using WritePiece = std::function<bool(const char* bytes, std::size_t count, std::string& error)>;

// Bytes read at a time by default.
inline constexpr std::size_t kJoinPieceSize = 1 << 20;

// Copies everything `read` delivers to `write`, with a line end after a last line that lacks
// one, and adds the prints of its lines to the input `prints` began last. Reads `piece_size`
// bytes at a time (more for a line longer than that). False with `error` set when a read or a
// write fails.
bool join_records(const ReadPiece& read, const WritePiece& write, RecordPrints& prints,
                  std::string& error, std::size_t piece_size = kJoinPieceSize);

}  // namespace keldrun::tools::update
