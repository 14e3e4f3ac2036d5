// SPDX-License-Identifier: MIT
// The program configuration file beside the program: finding it from the program path (or
// by its file name in the working directory and on PATH), and its four values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

namespace keldrun {

struct DoorRun;

// Finds and reads the program configuration into the run's context: host_config_path,
// state_dir, database_dir, page_size and config_path, and keeps the file open in
// run.program_config for the catalogue's language list. Ends the run with "Configuration file %s
// cannot be opened." when it is not found, and with a report naming the file and the value when the
// page size is not a number from 2 to 1000.
void load_program_config(DoorRun& run, const char* program_path);

// The page sizes accepted: at least one line a page, and no page longer than a screen could
// plausibly be scrolled back.
constexpr int kPageSizeMin = 2;
constexpr int kPageSizeMax = 1000;

// The page size written in `value` (leading blanks and one sign, digits up to the first
// other character), taken as written and never as its low 16 bits; false when it is not a
// number from kPageSizeMin to kPageSizeMax.
bool read_page_size(const char* value, int16_t& page_size);

// Room of a path found by search_for_config.
constexpr size_t kConfigSearchRoom = 4096 + 8;

// Looks for `name` in the working directory, then in each directory of PATH. Writes the
// first match into `found` (room kConfigSearchRoom); false when there is none.
bool search_for_config(const char* name, char* found);

// The program path up to its first "." followed by ".CFG".
void config_name_from_program_path(const char* program_path, char* out, size_t room);

// The run of letters and digits before the first "." and everything from the "." on.
void strip_to_file_name(const char* path, char* out, size_t room);

}  // namespace keldrun
