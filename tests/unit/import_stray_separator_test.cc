// SPDX-License-Identifier: MIT
// The repair of a row with a stray separator over a small invented layout: free text, rooms,
// checked columns, blank pieces, ambiguity and the widest layout first.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "import/stray_separator.h"

namespace keldrun::tools {
namespace {

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// id | name (free, 10) | code (digits) | street (free, 20) | city (free, 12) | zip (digits) | note
const std::vector<ColumnRule> kRules = {
    {false, 0, digits},  {true, 10, nullptr}, {false, 0, digits},  {true, 20, nullptr},
    {true, 12, nullptr}, {false, 0, digits},  {false, 0, nullptr},
};

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = text.find('|', start);
    fields.push_back(text.substr(start, bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

TEST(StraySeparator, OneWayIsRepairedAnythingElseIsNot) {
  using Outcome = StrayRepair::Outcome;
  struct Case {
    const char* row;
    std::vector<std::size_t> widths;
    Outcome outcome;
    const char* repaired;  // the fields joined by "/" (kRepaired)
    std::vector<std::size_t> joined;
  } cases[] = {
      // The name takes the "|": the street's room cannot take part of the name and the code.
      {"1|Ann|Lee|7|12 Main St|Town|55|x",
       {7},
       Outcome::kRepaired,
       "1/Ann|Lee/7/12 Main St/Town/55/x",
       {1}},
      // In the street, with a city too long to take its second piece.
      {"1|Ann|7|12 Main St|Apt 4|Townsville|55|x",
       {7},
       Outcome::kRepaired,
       "1/Ann/7/12 Main St|Apt 4/Townsville/55/x",
       {3}},
      // In the street, with a city that could take it as well: two ways.
      {"1|Ann|7|12 Main St|Apt 4|Town|55|x", {7}, Outcome::kAmbiguous, "", {}},
      // In a column that is not free text, with no other join that gives a valid row.
      {"1|Ann|7|12 Main St|Town|55|x|y", {7}, Outcome::kNone, "", {}},
      // A blank piece is no part of a value: the city does not take "Apt 4|" and an empty
      // piece, so the street's join is the one way.
      {"1||7|12 Main St|Apt 4||55|x", {7}, Outcome::kRepaired, "1//7/12 Main St|Apt 4//55/x", {3}},
      {"1||7|12 Main St|Apt 4|Town|55|x", {7}, Outcome::kAmbiguous, "", {}},
      // Two stray separators in one row.
      {"1|Ann|Lee|7|12 Main St|Apt 4|Townsville|55|x",
       {7},
       Outcome::kRepaired,
       "1/Ann|Lee/7/12 Main St|Apt 4/Townsville/55/x",
       {1, 3}},
      // The widest layout first: one "|" in the seven-column layout decides before three in
      // the five-column one could.
      {"1|Ann|Lee|7|12 Main St|Town|55|x",
       {5, 7},
       Outcome::kRepaired,
       "1/Ann|Lee/7/12 Main St/Town/55/x",
       {1}},
      // Not more fields than the layout: nothing to repair.
      {"1|Ann|7|12 Main St|Town|55|x", {7}, Outcome::kNone, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    StrayRepair repair = repair_stray_separators(split(c.row), kRules, c.widths);
    EXPECT_EQ(repair.outcome, c.outcome);
    if (c.outcome != Outcome::kRepaired) continue;
    std::string fields;
    for (std::string_view field : repair.fields) {
      fields += (fields.empty() ? "" : "/") + std::string(field);
    }
    EXPECT_EQ(fields, c.repaired);
    EXPECT_EQ(repair.joined, c.joined);
  }
}

}  // namespace
}  // namespace keldrun::tools
