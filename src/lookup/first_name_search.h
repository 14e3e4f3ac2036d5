// SPDX-License-Identifier: MIT
// The second and third steps of the name search: the first name from the place the last
// name was found, pages of the first names under that last name, and the full records of
// every person with the last name, first name and middle initial.
#pragma once

#include <cstdint>

#include "lookup/name_fields.h"
#include "lookup/skip_steps.h"
#include "platform/file.h"
#include "session/session_state.h"

namespace keldrun {

struct DoorRun;

// The most list lines the group list prints when no record carries the typed initial.
constexpr int NAME_GROUP_LIMIT = 15;

// From match_pos, the first line with the last-name prefix and exactly state.first_name:
// 1 with match_pos at its start; 0 (message 33) when the name is not there.
int first_name_search(DoorRun& run, SessionState& state);

// One trial jump of `jump` bytes over the name database `names` from the line at `at`: 1,
// with `at` moved to the start of the first whole line after the target, when that line sorts
// before the wanted name; 0, `at` as it was, otherwise. `here_start` is the line at `at` (see
// JumpStart).
int skip_before_name(platform::File& names, const SessionState& state, int32_t& at, int32_t jump,
                     JumpStart& here_start);

// Prints one page of distinct first names from list_pos. 1 when the page was filled and a
// further first name follows under the last name (list_pos is the start of its line).
int first_name_list_page(DoorRun& run, SessionState& state);

// The first name that a page of first names listed last; every page starts with none.
class ListedFirstName {
 public:
  // True when `name` equals the first name listed last; otherwise it becomes that name.
  bool is_repeated(const char* name);

 private:
  char last_[NAME_FIELD_MAX + 1] = "";
};

// Shows in full every record from match_pos with the last name, first name and initial;
// message 35 and the group list when there is none.
void initial_search(DoorRun& run, SessionState& state);

// Prints the list lines of the records that share the short last name and first name of
// the line at match_pos of the open name database `names`, at most NAME_GROUP_LIMIT of them.
void name_group_list(DoorRun& run, platform::File& names, const SessionState& state);

}  // namespace keldrun
