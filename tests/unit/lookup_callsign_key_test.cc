// SPDX-License-Identifier: MIT
// Normalisation of typed call signs into the six-character key, and the reading of
// cross-reference lines of the call-sign database.
#include <gtest/gtest.h>

#include <string>

#include "lookup/callsign_lookup.h"

namespace keldrun {
namespace {

// Feeds typed call signs to the normaliser and stored lines to the cross-reference reader, and
// checks the fixed positions both rely on. A key has two places for the prefix, one for the digit
// and three for the suffix, with blanks in unused places. One table type serves both the accepted
// and the rejected shapes: a null key marks a rejection, and the single parameterised test
// branches on it. The cross-reference tests call their function directly, with lines cut off at
// different points.
struct Shape {
  const char* typed;
  const char* key;  // nullptr: rejected
};

class NormaliseCallsign : public ::testing::TestWithParam<Shape> {};

TEST_P(NormaliseCallsign, GivesKeyOrRejects) {
  const Shape& shape = GetParam();
  // Starts with visible filler, so a position the function failed to write would show up in the
  // comparison.
  char key[7] = "??????";
  const bool accepted = normalise_callsign(shape.typed, key);
  if (shape.key == nullptr) {
    EXPECT_FALSE(accepted) << "'" << shape.typed << "' gave '" << key << "'";
  } else {
    // Stops here on a rejection, since the key would then hold nothing worth comparing.
    ASSERT_TRUE(accepted) << shape.typed;
    EXPECT_EQ(std::string(key), shape.key) << shape.typed;
  }
}

// A one-letter prefix moves the rest one place to the right, so "Q1ZZ" becomes "Q 1ZZ ". In
// "QA1ABC/P" the six places are full before the slash is reached, so the slash does no harm.
INSTANTIATE_TEST_SUITE_P(AcceptedShapes, NormaliseCallsign,
                         ::testing::Values(Shape{"Q1Z", "Q 1Z  "}, Shape{"Q1ZZ", "Q 1ZZ "},
                                           Shape{"Q1ZZZ", "Q 1ZZZ"}, Shape{"QA1Z", "QA1Z  "},
                                           Shape{"QA1ZB", "QA1ZB "}, Shape{"QA1ABC", "QA1ABC"},
                                           // lower case reads as upper case
                                           Shape{"qa1abc", "QA1ABC"}, Shape{"w1aw", "W 1AW "},
                                           // text after the sixth key position is ignored
                                           Shape{"QA1ABCDEF", "QA1ABC"},
                                           Shape{"QA1ABC/P", "QA1ABC"}, Shape{"QA1ABC 7", "QA1ABC"},
                                           // a blank inside the suffix stays in the key
                                           Shape{"QA1A BOB", "QA1A B"}, Shape{"Q1A B", "Q 1A B"},
                                           Shape{"Q1A ", "Q 1A  "}));

// "QA1AB/P" fails where "QA1ABC/P" passes, because its slash falls on the sixth place of the key.
// A leading blank is not skipped either.
INSTANTIATE_TEST_SUITE_P(Rejected, NormaliseCallsign,
                         ::testing::Values(Shape{"", nullptr}, Shape{"1QA", nullptr},
                                           Shape{"QAB1C", nullptr}, Shape{"QA1", nullptr},
                                           Shape{"QA12", nullptr}, Shape{"Q12A", nullptr},
                                           Shape{"QA1AB/P", nullptr}, Shape{"QA1A/P", nullptr},
                                           Shape{"QA1AB1", nullptr}, Shape{"Q-1AB", nullptr},
                                           Shape{" QA1AB", nullptr}, Shape{"QAA", nullptr},
                                           Shape{"Q", nullptr}));

TEST(CrossReferenceTarget, ReadsTheTypedTargetFromPositionNine) {
  char target[7] = "xxxxxx";
  // Counted from 0, the six key characters are followed by "|" at 6, ":" at 7 and "|" at 8, so the
  // target starts at 9.
  EXPECT_TRUE(cross_reference_target("W 1AW |:|K2ABC\n", target));
  EXPECT_EQ(std::string(target), "K2ABC\n");  // the match action cuts the line feed
  EXPECT_TRUE(cross_reference_target("W 1AW |:|VE3ABCDEF\n", target));
  EXPECT_EQ(std::string(target), "VE3ABC");  // six characters at most
  EXPECT_TRUE(cross_reference_target("W 1AW |:|", target));
  EXPECT_EQ(std::string(target), "");
  // This line ends at the colon, so position nine lies beyond its NUL. It still counts as a
  // cross-reference, with an empty target.
  EXPECT_TRUE(cross_reference_target("W 1AW |:", target));
  EXPECT_EQ(std::string(target), "");
}

TEST(CrossReferenceTarget, OrdinaryAndShortLinesAreNoCrossReference) {
  char target[7] = "";
  EXPECT_FALSE(cross_reference_target("W 1AW |E|DOE|JOHN\n", target));
  // The line ends where the ":" would stand, so the marker test meets the closing NUL.
  EXPECT_FALSE(cross_reference_target("W 1AW |", target));
  EXPECT_FALSE(cross_reference_target("", target));
}

}  // namespace
}  // namespace keldrun
