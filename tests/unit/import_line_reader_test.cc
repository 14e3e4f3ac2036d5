// SPDX-License-Identifier: MIT
// The importers' line reading: lines held only up to a bound, the rest of a longer line passed
// over unkept however long it runs, and the lines after it read as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "import/dat_records.h"
#include "import/line_reader.h"

namespace keldrun::tools {
namespace {

// Bytes made as they are read, never held whole: pieces of text, each given literally or as
// a run of one byte repeated, handed out at most `chunk` bytes a read.
class MadeSource : public ByteSource {
 public:
  struct Piece {
    std::string text;
    std::uint64_t repeat = 0;  // when not 0: text[0] this many times
  };
  MadeSource(std::vector<Piece> pieces, std::size_t chunk)
      : pieces_(std::move(pieces)), chunk_(chunk) {}
  long read(char* buffer, std::size_t room) override {
    room = std::min(room, chunk_);
    std::size_t given = 0;
    while (given < room && at_ < pieces_.size()) {
      const Piece& piece = pieces_[at_];
      std::uint64_t length = piece.repeat != 0 ? piece.repeat : piece.text.size();
      std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(room - given, length - used_));
      if (piece.repeat != 0) {
        std::memset(buffer + given, piece.text[0], n);
      } else {
        std::memcpy(buffer + given, piece.text.data() + used_, n);
      }
      given += n;
      used_ += n;
      if (used_ == length) {
        ++at_;
        used_ = 0;
      }
    }
    return static_cast<long>(given);
  }
  std::uint64_t size() const override { return 0; }
  const std::string& name() const override { return name_; }

 private:
  std::vector<Piece> pieces_;
  std::size_t chunk_;
  std::size_t at_ = 0;
  std::uint64_t used_ = 0;
  std::string name_ = "made";
};

struct Read {
  std::string line;
  bool too_long;
  std::uint64_t number;
};

std::vector<Read> read_all(ByteSource& source, std::size_t bound) {
  LineReader lines(source, bound);
  std::vector<Read> got;
  std::string_view line;
  while (lines.next(line))
    got.push_back({std::string(line), lines.too_long(), lines.line_number()});
  EXPECT_FALSE(lines.failed());
  return got;
}

TEST(LineReader, LinesLongerThanTheBoundAreCutAndMarked) {
  constexpr std::uint64_t kManyLines = (1u << 20) + 5;  // more than one buffer's worth
  const std::string sixteen(16, 'a');
  const struct {
    const char* what;
    std::vector<MadeSource::Piece> pieces;
    std::vector<Read> expected;
  } cases[] = {
      {"exactly the bound", {{sixteen + "\r\nnext\n"}}, {{sixteen, false, 1}, {"next", false, 2}}},
      {"one byte more", {{sixteen + "b\nnext\r\n"}}, {{sixteen, true, 1}, {"next", false, 2}}},
      {"the bound and a CR at the end of the input", {{sixteen + "\r"}}, {{sixteen, false, 1}}},
      {"one byte more at the end of the input", {{sixteen + "b"}}, {{sixteen, true, 1}}},
      {"8 MiB without a line end, then good lines",
       {{"x", 8u << 20}, {"\r\nHD|1\nHD|2"}},
       {{std::string(16, 'x'), true, 1}, {"HD|1", false, 2}, {"HD|2", false, 3}}},
      {"a MiB of line ends", {{"\n", kManyLines}, {"last\n"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(chunk);
      MadeSource source(c.pieces, chunk);
      std::vector<Read> got = read_all(source, 16);
      if (std::string(c.what) == "a MiB of line ends") {
        ASSERT_EQ(got.size(), kManyLines + 1);
        EXPECT_EQ(got.back().line, "last");
        EXPECT_EQ(got.back().number, kManyLines + 1);
        continue;
      }
      ASSERT_EQ(got.size(), c.expected.size());
      for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].line, c.expected[n].line) << n;
        EXPECT_EQ(got[n].too_long, c.expected[n].too_long) << n;
        EXPECT_EQ(got[n].number, c.expected[n].number) << n;
      }
    }
  }
}

TEST(LineReader, TheDefaultBoundHoldsEveryPublishedRow) {
  // An EN.dat row with every one of its 30 fields at its published width is under 1,000 bytes.
  std::string row = "EN";
  for (int n = 1; n < 30; ++n) row += "|" + std::string(200, 'W');
  row += "\r\n";
  MadeSource source({{row}}, 1 << 20);
  std::vector<Read> got = read_all(source, kLongestLine);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].too_long);
  EXPECT_EQ(got[0].line.size(), row.size() - 2);
}

// A record whose continuation lines take it past the bound is one record, cut and marked;
// the record after it is read whole.
TEST(DatRecords, ContinuationLinesPastTheBoundMakeOneTooLongRecord) {
  std::string continued;
  for (int n = 0; n < 100; ++n) continued += "more text\r\n";
  MadeSource source({{"HD|1|a\r\n"}, {continued}, {"HD|2|b\r\n"}, {"x", 1u << 20}, {"\nHD|3|c\n"}},
                    1 << 20);
  LineReader lines(source, 64);
  DatRecordReader records(lines, "HD");
  DatRecord record;
  ASSERT_TRUE(records.next(record));
  EXPECT_TRUE(record.too_long);
  EXPECT_EQ(record.line, 1u);
  EXPECT_LE(record.text.size(), 64u);
  EXPECT_EQ(record.text.substr(0, 6), "HD|1|a");
  // A continuation line too long for the bound, after a record.
  ASSERT_TRUE(records.next(record));
  EXPECT_TRUE(record.too_long);
  EXPECT_EQ(record.line, 102u);
  EXPECT_EQ(record.text.substr(0, 6), "HD|2|b");
  ASSERT_TRUE(records.next(record));
  EXPECT_FALSE(record.too_long);
  EXPECT_EQ(record.line, 104u);
  EXPECT_EQ(record.text, "HD|3|c");
  ASSERT_EQ(record.field.size(), 3u);
  EXPECT_FALSE(records.next(record));
}

}  // namespace
}  // namespace keldrun::tools
