// SPDX-License-Identifier: MIT
// The prints of a generation's records: what changed between two sets, by input, and when
// two sets count as the same records; the file form read back.
#include <gtest/gtest.h>

#include <string>

#include "update/record_prints.h"

namespace keldrun::tools::update {
namespace {

// Builds sets of record prints from labelled texts, compares them and sends one through its file
// form. For each input begin_source comes before add_lines, so that the lines are counted under
// that label, and finish follows the last input before a set is compared or written. A comparison
// gives two separate answers: counts for each label, and whether both sets hold the same records
// whatever their labels.
RecordPrints prints_of(const std::vector<std::pair<std::string, std::string>>& inputs) {
  RecordPrints prints;
  for (const auto& [label, text] : inputs) {
    prints.begin_source(label);
    prints.add_lines(text);
  }
  prints.finish();
  return prints;
}

TEST(RecordPrints, ChangesAreCountedByInput) {
  RecordPrints live = prints_of(
      {{"us", "QA1AAA|A|ONE\nQA1BBB|A|TWO\r\nQX1OLD|:|QA1AAA\n"}, {"local", "QB2BBB|A|LOCAL\n"}});
  RecordPrints next = prints_of({{"us",
                                  "\nQA1AAA|A|ONE\nQA1BBB|A|CHANGED\nQA1CCC|A|NEW\n"
                                  "QX1OLD|:|QA1CCC\nQX2OLD|:|QA1AAA\n"},
                                 {"ca", "QV3AAA|H|CANADA\n"}});
  RecordChanges changes = compare_prints(live, next);
  EXPECT_FALSE(changes.same_records);
  // The new set's inputs come first, then those only the live set has. QX1OLD now points to
  // another call sign, which counts as one cross-reference removed and one added; with QX2OLD that
  // makes two added.
  EXPECT_EQ(changes_text(changes),
            "changes: us 1 added, 0 removed, 1 changed; ca 1 added, 0 removed, 0 changed; local 0 "
            "added, 1 removed, 0 changed; cross-references 2 added, 1 removed");
  // Index 0 is us. Its empty first line counts as nothing, and its cross-references are counted
  // apart from the records.
  EXPECT_EQ(next.records_of(0), 3u);
  EXPECT_EQ(next.cross_references_of(0), 2u);
}

TEST(RecordPrints, TheSameLinesFromOtherInputsAreTheSameRecords) {
  RecordPrints live = prints_of({{"us", "QA1AAA|A|ONE\n"}, {"local", "QB2BBB|A|LOCAL\n"}});
  // Another input, another order, CR LF ends, the call sign in its stored layout.
  RecordPrints next = prints_of({{"all", "QB2BBB|A|LOCAL\r\nQA1AAA|A|ONE\r\n"}});
  RecordChanges changes = compare_prints(live, next);
  // The records are the same although the counts below are not zero: with every label renamed,
  // each record is removed from one input and added to another.
  EXPECT_TRUE(changes.same_records);
  EXPECT_EQ(changes_text(changes),
            "changes: all 2 added, 0 removed, 0 changed; us 0 added, 1 removed, 0 changed; local "
            "0 added, 1 removed, 0 changed; cross-references 0 added, 0 removed");
  // A blank within the call sign makes no difference, but one at the end of a later field does, as
  // the last case shows.
  RecordPrints stored = prints_of({{"us", "QA 1AAA|A|ONE\nQB2BBB|A|LOCAL\n"}});
  EXPECT_TRUE(compare_prints(live, stored).same_records);
  RecordPrints reblocked = prints_of({{"us", "QA1AAA|A|ONE\nQB2BBB|A|LOCAL\n"}});
  // The block size is part of the comparison, so equal lines alone are not enough.
  reblocked.set_block_size(512);
  EXPECT_FALSE(compare_prints(live, reblocked).same_records);
  RecordPrints other = prints_of({{"us", "QA1AAA|A|ONE\nQB2BBB|A|LOCAL \n"}});
  EXPECT_FALSE(compare_prints(live, other).same_records);
}

TEST(RecordPrints, TheFileIsReadBack) {
  RecordPrints prints = prints_of({{"US dump", "QA1AAA|A|ONE\nQX1OLD|:|QA1AAA\n"}});
  prints.set_block_size(4096);
  prints.set_databases({{"tarvo1.dat", 120}, {"tarvo1x.dat", 16}});
  std::string bytes = prints.serialise();
  // The header is text up to and including the entries line, whose ten characters are added to
  // keep it in the part compared. A label may contain a blank.
  EXPECT_EQ(bytes.substr(0, bytes.find("entries 2\n") + 10),
            "keldrun record prints 1\nblock-size 4096\ndatabase tarvo1.dat 120\n"
            "database tarvo1x.dat 16\nsource US dump\nentries 2\n");
  // After the header come 24 bytes for each entry and nothing else, so here 48.
  EXPECT_EQ(bytes.size(), bytes.find("entries 2\n") + 10 + 2 * 24);
  RecordPrints back;
  std::string error;
  ASSERT_TRUE(back.parse(bytes, error)) << error;
  EXPECT_EQ(back.databases(), prints.databases());
  EXPECT_TRUE(compare_prints(prints, back).same_records);
  // A first line ending in another number, a last entry short of one byte and an empty file must
  // each be refused.
  for (std::string cut : {std::string("keldrun record prints 2\n"),
                          bytes.substr(0, bytes.size() - 1), std::string()}) {
    EXPECT_FALSE(back.parse(cut, error));
  }
}

}  // namespace
}  // namespace keldrun::tools::update
