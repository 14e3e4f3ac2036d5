// SPDX-License-Identifier: MIT
// DOS text mode over bytes: what one copy delivers, how many raw bytes it takes, where it
// stops and where the last CR it dropped stood.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/dos_text.h"

namespace keldrun::format {
namespace {

struct Copied {
  std::string out;
  size_t used;
  bool stopped;
  long last_cr;
};

Copied copy(const std::string& raw, size_t room, bool text, bool to_newline) {
  unsigned char out[64] = {};
  const CopiedRun run = copy_dos_text(reinterpret_cast<const unsigned char*>(raw.data()),
                                      raw.size(), out, room, text, to_newline);
  return {std::string(reinterpret_cast<char*>(out), run.delivered), run.used, run.stopped,
          run.last_cr};
}

TEST(DosText, OneCopyTable) {
  struct Case {
    const char* raw;
    size_t room;
    bool text;
    bool to_newline;
    const char* out;
    size_t used;
    bool stopped;
    long last_cr;
  } cases[] = {
      {"AB\r\nCD\r\n", 20, true, true, "AB\n", 4, true, 2},        // one line, its CR dropped
      {"AB\r\nCD\r\n", 20, true, false, "AB\nCD\n", 8, false, 6},  // every CR dropped
      {"AB\r\nCD\r\n", 20, false, true, "AB\r\n", 4, true, -1},    // binary: bytes as they are
      {"A\rB\n", 20, true, true, "AB\n", 4, true, 1},              // a CR inside the line
      {"AB\x1A"
       "CD\n",
       20, true, true, "AB", 2, true, -1},  // Ctrl-Z ends the text
      {"AB\x1A"
       "CD\n",
       20, false, true,
       "AB\x1A"
       "CD\n",
       6, true, -1},
      {"ABCDEF", 4, true, true, "ABCD", 4, false, -1},  // room full
      {"A\r\rB", 3, true, false, "A", 3, false, 2},     // CRs take raw room
      {"", 8, true, true, "", 0, false, -1},
  };
  for (const Case& c : cases) {
    const Copied got = copy(c.raw, c.room, c.text, c.to_newline);
    EXPECT_EQ(got.out, c.out) << c.raw;
    EXPECT_EQ(got.used, c.used) << c.raw;
    EXPECT_EQ(got.stopped, c.stopped) << c.raw;
    EXPECT_EQ(got.last_cr, c.last_cr) << c.raw;
  }
}

// Called again while there is room, the copies deliver what taking one byte at a time does.
TEST(DosText, RepeatedCopiesMatchOneByteAtATime) {
  const std::string raw =
      "K\r1\r\r\nAB\rC\r\n\x1A"
      "Z";
  for (size_t room = 1; room <= raw.size(); ++room) {
    std::string expected;
    for (char c : raw) {
      if (c == '\x1A' || expected.size() == room) break;
      if (c == '\r') continue;
      expected.push_back(c);
      if (c == '\n') break;
    }
    unsigned char out[64];
    size_t delivered = 0;
    size_t pos = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    while (delivered < room && pos < raw.size()) {
      const CopiedRun run = copy_dos_text(bytes + pos, raw.size() - pos, out + delivered,
                                          room - delivered, true, true);
      pos += run.used;
      delivered += run.delivered;
      if (run.stopped) break;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), delivered), expected) << room;
  }
}

}  // namespace
}  // namespace keldrun::format
