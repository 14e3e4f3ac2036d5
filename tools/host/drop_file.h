// The drop file a modern board writes for a door (DOOR32.SYS or DOOR.SYS): who the caller is,
// and the session name and record number the door is run with for that caller.
#pragma once

#include <string>

namespace keldrun::tools::host {

enum class DropFileLayout { kDoor32Sys, kDoorSys };

struct DropFileUser {
  DropFileLayout layout = DropFileLayout::kDoor32Sys;
  std::string name;      // the handle, else the real name, as the file gives it
  long long record = 0;  // the board's user record, counted from 1 as in the file
  long long node = 0;    // the line the caller is on
};

// Reads `path`. The layout comes from the file name (door32.sys, door.sys, in any case),
// else from the number of lines (fewer than 31: DOOR32.SYS). False with `error` naming the
// file, the line and what is wrong.
bool read_drop_file(const std::string& path, DropFileUser& user, std::string& error);

// The session name: the name's letters and digits, transliterated to ASCII and upper-cased,
// at most 8 of them ("U" when there are none), then "_" and the record number, then "-" and
// the node: "Émile Zola", record 42, node 3 gives "EMILEZOL_42-3". The record number keeps
// two users apart, the node one user on two lines.
std::string session_name_for(const DropFileUser& user);

// The record number the door reads INF.SYS with: it counts from 0, the drop file from 1.
long long door_record_for(const DropFileUser& user);

}  // namespace keldrun::tools::host
