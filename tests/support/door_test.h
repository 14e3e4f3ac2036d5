// SPDX-License-Identifier: MIT
// A GoogleTest fixture around a DoorFixture for tests that walk the test session through the
// door: the database built from records-file lines, the stored state, a fresh state at a menu
// state, and one run with typed words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "session/session_state.h"

namespace keldrun::testing {

class DoorTest : public ::testing::Test {
 protected:
  // Builds the database directory from records-file lines; the build must succeed.
  void build(const std::vector<std::string>& lines) const {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    RunResult built = door_.build_directory(text);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
  }
  void start_at(int16_t menu_state) const { door_.start_at(menu_state); }
  RunResult type(const std::vector<std::string>& words) const { return door_.type(words); }
  SessionState state() const { return door_.state(); }

  DoorFixture door_;
};

}  // namespace keldrun::testing
