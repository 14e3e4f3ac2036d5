// SPDX-License-Identifier: MIT
// The comparisons of the name search: last-name prefix, whole first name, initial, the short
// last name, and the suppression of repeated first names on a page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lookup/first_name_search.h"
#include "lookup/name_fields.h"

namespace keldrun {
namespace {

// Builds a search state and a matching stored line from short names and checks how the look-up
// orders one against the other. A result above zero means the wanted name sorts after the line,
// below zero before it. The same cases go through the separate comparisons, which take the state,
// and the one-pass ones, which take a NameKey made from it, so the two must stay in step. The last
// tests cover the short last name and the memory of the previously listed first name.
SessionState wanted(const char* last, const char* first, const char* initial = "") {
  SessionState state;
  std::strcpy(state.last_name, last);
  std::strcpy(state.first_name, first);
  std::strcpy(state.initial, initial);
  return state;
}

// Fields count from 0 at the call sign, so the last name is field 2, the first name 3 and the
// initial 4, each ended by "|".
std::string record(const char* last, const char* first, const char* initial) {
  return std::string("Q 1ZZ |E|") + last + "|" + first + "|" + initial + "|1 ELM|CITY|ST|12345|\n";
}

// Reduces a result to -1, 0 or 1, so the tables depend on its sign and not on its size.
int sign(int v) {
  return (v > 0) - (v < 0);
}

// "SMITH" matches "SMITHERS" because the last name is compared over the wanted length, while
// "JOHN" against "JOHNNY" gives -1 because the first name must match to its end. A last name that
// differs decides before the first name is looked at: "SMITH" against "SMITZ" is -1 even with
// "JOHN" after "AL".
TEST(NameCompare, LastNameIsAPrefixAndFirstNameIsWhole) {
  struct Case {
    const char* last;
    const char* first;
    const char* line_last;
    const char* line_first;
    int order;  // sign of name_compare
  } cases[] = {
      {"SMITH", "JOHN", "SMITH", "JOHN", 0},
      {"SMITH", "JOHN", "SMITHERS", "JOHN", 0},
      {"SMITH", "JOHN", "SMITH", "JOHNNY", -1},
      {"SMITH", "JOHNNY", "SMITH", "JOHN", 1},
      {"SMITH", "JOHN", "SMITH", "ADAM", 1},
      {"SMITH", "JOHN", "SMITH", "ZACK", -1},
      {"SMITH", "JOHN", "SMIT", "ZACK", 1},
      {"SMITH", "JOHN", "SMITZ", "AL", -1},
      {"", "", "ANY", "", 0},
      {"DOE", "", "DOE", "JANE", -1},
      {"SMITH", "\xC9MILE", "SMITH", "ZACK", 1},  // bytes compare unsigned
  };
  for (const auto& c : cases) {
    const SessionState state = wanted(c.last, c.first);
    const std::string line = record(c.line_last, c.line_first, "");
    EXPECT_EQ(sign(name_compare(state, line.c_str())), c.order)
        << c.last << "/" << c.first << " against " << c.line_last << "/" << c.line_first;
    // The initial step's one-pass comparison orders the line alike.
    EXPECT_EQ(sign(name_and_initial_compare(NameKey(state), line.c_str()).name), c.order)
        << c.last << "/" << c.first << " against " << c.line_last << "/" << c.line_first;
    // The first-name pages' one pass: the last-name prefix, then the line's first name.
    char first[NAME_FIELD_MAX + 1] = "KEPT";
    const int prefix = last_name_prefix_and_first_name(NameKey(state), line.c_str(), first);
    // The expected match is worked out from the table's own strings, so it does not lean on the
    // code under test. An empty wanted name has length 0 and so matches any line.
    EXPECT_EQ(prefix == 0, std::strncmp(c.line_last, c.last, std::strlen(c.last)) == 0);
    // The first name is copied out on a match alone; otherwise the caller's buffer must keep what
    // it held.
    EXPECT_STREQ(first, prefix == 0 ? c.line_first : "KEPT");
  }
}

TEST(NameCompare, MissingFieldsReadAsEmpty) {
  const SessionState state = wanted("DOE", "");
  // The line feed that ends a cut-off line is no part of its last name, and the missing first name
  // equals the empty wanted one.
  EXPECT_EQ(name_compare(state, "Q 1ZZ |E|DOE\n"), 0);
  // Without a last-name field the line reads as an empty name, which sorts before "DOE".
  EXPECT_GT(last_name_prefix_compare(state, "Q 1ZZ |E\n"), 0);
  const NameKey key(state);
  EXPECT_EQ(name_and_initial_compare(key, "Q 1ZZ |E|DOE\n").name, 0);
  EXPECT_EQ(name_and_initial_compare(key, "Q 1ZZ |E|DOE\n").initial, 0);
  EXPECT_EQ(name_and_initial_compare(key, "Q 1ZZ |E|DOE|").initial, 0);  // no line feed
  EXPECT_GT(name_and_initial_compare(key, "Q 1ZZ |E\n").name, 0);
  EXPECT_GT(name_and_initial_compare(key, "").name, 0);
  char first[NAME_FIELD_MAX + 1] = "KEPT";
  EXPECT_EQ(last_name_prefix_and_first_name(key, "Q 1ZZ |E|DOE\n", first), 0);
  EXPECT_STREQ(first, "");
  // "DOES" still matches through the prefix "DOE", and the empty field after it overwrites the
  // buffer with an empty text.
  EXPECT_EQ(last_name_prefix_and_first_name(key, "Q 1ZZ |E|DOES|\n", first), 0);
  EXPECT_STREQ(first, "");
  EXPECT_GT(last_name_prefix_and_first_name(key, "Q 1ZZ |E\n", first), 0);
  // Five characters longer than the 40 a name buffer holds besides its NUL, so an unlimited copy
  // would run past the end.
  const std::string long_first(45, 'F');
  EXPECT_EQ(
      last_name_prefix_and_first_name(key, ("Q 1ZZ |E|DOE|" + long_first + "|X\n").c_str(), first),
      0);
  EXPECT_EQ(std::string(first), long_first.substr(0, 40));  // the field's 40 characters
}

// The initial against field 4 cut after one character, with its sign; the same by the one-pass
// comparison of the initial step.
TEST(InitialCompare, OnePassComparisonOfTheInitial) {
  struct Case {
    const char* initial;
    const char* line_initial;
    int order;
  } cases[] = {
      {"C", "C", 0}, {"B", "C", -1}, {"D", "C", 1},  {"", "", 0},
      {"", "A", -1}, {"A", "", 1},   {"A", "AB", 0},  // the field is cut after its first character
  };
  for (const auto& c : cases) {
    const SessionState state = wanted("DOE", "JANE", c.initial);
    const NameOrder order =
        name_and_initial_compare(NameKey(state), record("DOE", "JANE", c.line_initial).c_str());
    // The names are equal in these cases, so the order rests on the initial alone.
    EXPECT_EQ(order.name, 0);
    EXPECT_EQ(sign(order.initial), c.order) << c.initial << " against " << c.line_initial;
  }
}

// The separate comparison for the initial must give the same signs as the one-pass form, including
// an empty initial sorting before "A".
TEST(InitialCompare, ComparesTheWholeInitial) {
  EXPECT_EQ(initial_compare(wanted("DOE", "JANE", "C"), record("DOE", "JANE", "C").c_str()), 0);
  EXPECT_LT(initial_compare(wanted("DOE", "JANE", "B"), record("DOE", "JANE", "C").c_str()), 0);
  EXPECT_GT(initial_compare(wanted("DOE", "JANE", "D"), record("DOE", "JANE", "C").c_str()), 0);
  EXPECT_EQ(initial_compare(wanted("DOE", "JANE", ""), record("DOE", "JANE", "").c_str()), 0);
  EXPECT_LT(initial_compare(wanted("DOE", "JANE", ""), record("DOE", "JANE", "A").c_str()), 0);
}

TEST(ShortLastName, CutsAtTheFirstBlank) {
  char out[NAME_FIELD_MAX + 1];
  read_short_last_name(out, record("VAN DYKE", "A", "").c_str());
  EXPECT_EQ(std::string(out), "VAN");
  read_short_last_name(out, record("VANCE", "A", "").c_str());
  EXPECT_EQ(std::string(out), "VANCE");
  // The buffer still holds "VANCE" here, so a line without a last name must actively write the
  // empty text.
  read_short_last_name(out, "Q 1ZZ |E\n");
  EXPECT_EQ(std::string(out), "");
}

TEST(RepeatedFirstName, OnlyConsecutiveRepeatsAreSuppressed) {
  // Each call both answers and remembers its name, so asking twice about one name changes the
  // second answer.
  ListedFirstName listed;
  EXPECT_FALSE(listed.is_repeated("ANN"));
  EXPECT_TRUE(listed.is_repeated("ANN"));
  EXPECT_FALSE(listed.is_repeated("BOB"));
  // One name is remembered, the latest; "BOB" replaced "ANN", so "ANN" counts as new again.
  EXPECT_FALSE(listed.is_repeated("ANN"));
  ListedFirstName next_page;
  EXPECT_FALSE(next_page.is_repeated("ANN"));
}

}  // namespace
}  // namespace keldrun
