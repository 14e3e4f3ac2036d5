// SPDX-License-Identifier: MIT
// The drop file a modern board writes for a door (DOOR32.SYS or DOOR.SYS): who the caller is,
// and the session name and record number the door is run with for that caller.
#pragma once

#include <string>

namespace keldrun::tools::host {

enum class DropFileLayout { kDoor32Sys, kDoorSys };

struct DropFileUser {
  DropFileLayout layout = DropFileLayout::kDoor32Sys;
  std::string name;            // the handle, else the real name, as the file gives it
  std::string real_name;       // the real name, else the handle
  long long record = 0;        // the board's user record, counted from 1 as in the file
  long long node = 0;          // the line the caller is on
  long long minutes_left = 0;  // the caller's time left; 0 when the board sets no limit
  // DOOR32.SYS line 1 = 2: the caller's telnet connection is the socket whose descriptor
  // line 2 names (inherited from the board); otherwise standard input and output.
  bool socket = false;
  long long socket_handle = -1;
};

// The drop file's line that names the socket handle (for reports about it).
constexpr std::size_t kSocketHandleLine = 2;

// Reads `path`. A socket handle that is not a number is refused like a bad record number;
// a time left that is not a number sets no limit. The layout comes from the file name (door32.sys,
// door.sys, in any case), else from the number of lines (fewer than 31: DOOR32.SYS). False with
// `error` naming the file, the line and what is wrong.
bool read_drop_file(const std::string& path, DropFileUser& user, std::string& error);

// The session name: the name's letters and digits, transliterated to ASCII and upper-cased,
// at most 8 of them ("U" when there are none), then "_" and the record number, then "-" and
// the node: "Émile Zola", record 42, node 3 gives "EMILEZOL_42-3". The record number keeps
// two users apart, the node one user on two lines.
std::string session_name_for(const DropFileUser& user);

// The record number the door reads INF.SYS with: it counts from 0, the drop file from 1.
long long door_record_for(const DropFileUser& user);

}  // namespace keldrun::tools::host
