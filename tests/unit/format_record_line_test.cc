// SPDX-License-Identifier: MIT
// The split of a stored record line into its fields and the join of fields into a line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "format/record_line.h"

namespace keldrun::format {
namespace {

TEST(FormatRecordLine, SplitCountsFieldsAndKnowsCrossReferences) {
  struct Case {
    const char* line;
    size_t count;
    LineKind kind;
    std::vector<const char*> fields;  // the first fields, as split
  } cases[] = {
      {"W 1AW |:|K1A", 3, LineKind::kCrossReference, {"W 1AW ", ":", "K1A"}},
      {"W 1AW |:|", 3, LineKind::kCrossReference, {"W 1AW ", ":", ""}},
      // Field 1 ":" marks a cross-reference only in a line of exactly three fields.
      {"W 1AW |:|K1A|X", 4, LineKind::kRecord, {"W 1AW ", ":", "K1A", "X"}},
      {"W 1AW |:", 2, LineKind::kRecord, {"W 1AW ", ":"}},
      {"W 1AW |E|", 3, LineKind::kRecord, {"W 1AW ", "E", ""}},
      {"", 1, LineKind::kRecord, {""}},
      {"A||C", 3, LineKind::kRecord, {"A", "", "C"}},
      {"0|1|2|3|4|5|6|7|8|9|10|11|12|13|14",
       15,
       LineKind::kRecord,
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
      // More than fifteen: the real number, and the first fifteen fields kept.
      {"0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16",
       17,
       LineKind::kRecord,
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
  };
  for (const Case& c : cases) {
    const RecordFields split = split_stored_line(c.line);
    EXPECT_EQ(split.count, c.count) << c.line;
    EXPECT_EQ(split.kind, c.kind) << c.line;
    for (size_t n = 0; n < split.field.size(); ++n) {
      const std::string want = n < c.fields.size() ? c.fields[n] : "";
      EXPECT_EQ(split.field[n], want) << c.line << " field " << n;
    }
  }
}

TEST(FormatRecordLine, JoinWritesFifteenFieldsAndCrossReferences) {
  std::array<std::string, kFieldCount> fields;
  EXPECT_EQ(join_record_fields(fields), "||||||||||||||");
  fields[0] = "QA1AAA";
  fields[7] = "CT";
  fields[14] = "SOURCE";
  EXPECT_EQ(join_record_fields(fields), "QA1AAA|||||||CT|||||||SOURCE");
  EXPECT_EQ(cross_reference_line("Q 2C  ", ""), "Q 2C  |:|");
}

}  // namespace
}  // namespace keldrun::format
