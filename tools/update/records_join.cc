// SPDX-License-Identifier: MIT
// One input's records joined a piece at a time (see records_join.h).
#include "update/records_join.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace keldrun::tools::update {

bool join_records(const ReadPiece& read, const WritePiece& write, RecordPrints& prints,
                  std::string& error, std::size_t piece_size) {
  std::vector<char> piece(piece_size > 0 ? piece_size : 1);
  std::size_t carried = 0;  // bytes of a line begun in the piece before, already written
  for (;;) {
    if (carried == piece.size()) piece.resize(piece.size() * 2);  // a line longer than a piece
    const long got = read(piece.data() + carried, piece.size() - carried, error);
    if (got < 0) return false;
    if (got == 0) {
      if (carried == 0) return true;
      // The last line, without its line end.
      prints.add_lines(std::string_view(piece.data(), carried));
      return write("\n", 1, error);
    }
    if (!write(piece.data() + carried, static_cast<std::size_t>(got), error)) return false;
    const std::string_view bytes(piece.data(), carried + static_cast<std::size_t>(got));
    // The prints of the piece's whole lines; the rest waits for the next piece.
    const std::size_t lines_end = bytes.rfind('\n') + 1;  // 0 when no line ends in it
    prints.add_lines(bytes.substr(0, lines_end));
    carried = bytes.size() - lines_end;
    std::memmove(piece.data(), piece.data() + lines_end, carried);
  }
}

}  // namespace keldrun::tools::update
