// SPDX-License-Identifier: MIT
// The update's join of a records file a piece at a time: whatever the piece size, the bytes
// written are the input's (with a line end added after a last line without one) and the
// prints are those of the whole text at once, lines cut across pieces included; read and
// write failures stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "update/records_join.h"

namespace keldrun::tools::update {
namespace {

struct Joined {
  bool ok = false;
  std::string written;
  RecordPrints prints;
  std::string error;
};

Joined join(const std::string& input, std::size_t piece_size, long fail_read_at = -1,
            long fail_write_at = -1) {
  Joined joined;
  std::size_t at = 0;
  long reads = 0, writes = 0;
  auto read = [&](char* into, std::size_t count, std::string& error) -> long {
    if (reads++ == fail_read_at) {
      error = "read failed";
      return -1;
    }
    // Short reads as a pipe or a slow disk gives them: never more than 3 bytes.
    std::size_t n = std::min({count, input.size() - at, std::size_t{3}});
    std::memcpy(into, input.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
  auto write = [&](const char* bytes, std::size_t count, std::string& error) {
    if (writes++ == fail_write_at) {
      error = "write failed";
      return false;
    }
    joined.written.append(bytes, count);
    return true;
  };
  joined.prints.begin_source("in");
  joined.ok = join_records(read, write, joined.prints, joined.error, piece_size);
  joined.prints.finish();
  return joined;
}

// The prints of the text taken at once, the way the records it stands for are known.
RecordPrints whole(const std::string& text) {
  RecordPrints prints;
  prints.begin_source("in");
  prints.add_lines(text);
  prints.finish();
  return prints;
}

bool same_prints(const RecordPrints& a, const RecordPrints& b) {
  if (a.prints().size() != b.prints().size()) return false;
  for (std::size_t n = 0; n < a.prints().size(); ++n) {
    const RecordPrint& x = a.prints()[n];
    const RecordPrint& y = b.prints()[n];
    if (std::memcmp(x.call, y.call, sizeof x.call) != 0 || x.source != y.source ||
        x.kind != y.kind || x.hash != y.hash) {
      return false;
    }
  }
  return true;
}

TEST(RecordsJoin, EveryPieceSizeGivesTheWholeTextsBytesAndPrints) {
  const std::string long_line = "QA9LNG|A|" + std::string(40, 'x');
  struct Case {
    std::string input;
    std::string written;  // the input, with a line end after a last line without one
  } cases[] = {
      {"", ""},
      {"QA1AAA|A|ONE\n", "QA1AAA|A|ONE\n"},
      {"QA1AAA|A|ONE\r\nQA1BBB|A|TWO\r\n", "QA1AAA|A|ONE\r\nQA1BBB|A|TWO\r\n"},
      {"QA1AAA|A|ONE\nQA1BBB|A|TWO", "QA1AAA|A|ONE\nQA1BBB|A|TWO\n"},
      {"QA1AAA|A|ONE\r\nQA1BBB|A|TWO\r", "QA1AAA|A|ONE\r\nQA1BBB|A|TWO\r\n"},
      {"\n\nQA1AAA|A|ONE\n\n", "\n\nQA1AAA|A|ONE\n\n"},
      {"QX1OLD|:|QA1AAA\nQA1AAA|A|ONE\n", "QX1OLD|:|QA1AAA\nQA1AAA|A|ONE\n"},
      {long_line + "\nQA1AAA|A|ONE\n" + long_line,
       long_line + "\nQA1AAA|A|ONE\n" + long_line + "\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 2, 5, 13, 64, 4096}) {
      SCOPED_TRACE("input \"" + c.input + "\", pieces of " + std::to_string(piece));
      Joined joined = join(c.input, piece);
      ASSERT_TRUE(joined.ok) << joined.error;
      EXPECT_EQ(joined.written, c.written);
      EXPECT_TRUE(same_prints(joined.prints, whole(c.input)));
    }
  }
}

TEST(RecordsJoin, AFailedReadOrWriteStopsIt) {
  const std::string input = "QA1AAA|A|ONE\nQA1BBB|A|TWO\n";
  Joined read_failed = join(input, 4, 2);
  EXPECT_FALSE(read_failed.ok);
  EXPECT_EQ(read_failed.error, "read failed");
  Joined write_failed = join(input, 4, -1, 1);
  EXPECT_FALSE(write_failed.ok);
  EXPECT_EQ(write_failed.error, "write failed");
  // A last line's added line end is a write of its own.
  Joined end_failed = join("QA1AAA", 64, -1, 2);
  EXPECT_FALSE(end_failed.ok);
  EXPECT_EQ(end_failed.written, "QA1AAA");
}

}  // namespace
}  // namespace keldrun::tools::update
