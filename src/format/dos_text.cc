// SPDX-License-Identifier: MIT
// DOS text-mode copying of bytes (see dos_text.h); memchr finds the next byte that matters.
#include "format/dos_text.h"

#include <algorithm>
#include <cstring>

namespace keldrun::format {

CopiedRun copy_dos_text(const unsigned char* from, size_t available, unsigned char* out,
                        size_t room, bool text, bool to_newline) {
  CopiedRun run;
  size_t span = std::min(available, room);
  if (text && to_newline) {
    // The usual case, a whole line ending in CR LF with no other CR and no Ctrl-Z in it:
    // delivered as the loop below would, with three looks instead of six.
    if (const void* nl = std::memchr(from, '\n', span)) {
      const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(nl) - from) + 1;
      if (end >= 2 && from[end - 2] == kCarriageReturn &&
          std::memchr(from, kControlZ, end) == nullptr &&
          std::memchr(from, kCarriageReturn, end - 2) == nullptr) {
        std::memcpy(out, from, end - 2);
        out[end - 2] = '\n';
        run.used = end;
        run.delivered = end - 1;
        run.stopped = true;
        run.last_cr = static_cast<long>(end - 2);
        return run;
      }
    }
  }
  if (text) {
    // At most `span` raw bytes are taken in one call (the caller calls again while its
    // destination has room), so one look for the rare Ctrl-Z covers them all.
    if (const void* z = std::memchr(from, kControlZ, span)) {
      span = static_cast<size_t>(static_cast<const unsigned char*>(z) - from);
      run.stopped = true;
    }
  }
  while (run.used < span) {
    const unsigned char* p = from + run.used;
    size_t limit = span - run.used;
    if (to_newline) {
      if (const void* nl = std::memchr(p, '\n', limit)) {
        limit = static_cast<size_t>(static_cast<const unsigned char*>(nl) - p) + 1;
        if (!text || std::memchr(p, kCarriageReturn, limit) == nullptr) {
          std::memcpy(out + run.delivered, p, limit);
          run.used += limit;
          run.delivered += limit;
          run.stopped = true;
          return run;
        }
      }
    }
    size_t take = limit;
    bool carriage_return = false;
    if (text) {
      if (const void* cr = std::memchr(p, kCarriageReturn, limit)) {
        take = static_cast<size_t>(static_cast<const unsigned char*>(cr) - p);
        carriage_return = true;
      }
    }
    std::memcpy(out + run.delivered, p, take);
    run.used += take;
    run.delivered += take;
    if (carriage_return) run.last_cr = static_cast<long>(run.used++);
  }
  return run;
}

}  // namespace keldrun::format
