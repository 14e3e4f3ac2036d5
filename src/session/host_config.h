// SPDX-License-Identifier: MIT
// The bulletin-board host's own files that the door reads: four lines of the host
// configuration (counted lines 4, 5, 11 and 12) and the user's record in INF.SYS. The
// readers here are the door's and doctor's both.
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "session/config_lines.h"

namespace keldrun {

struct DoorRun;

// The counted lines of the host configuration that the door takes.
constexpr int kHostBoardNameLine = 4;   // host_text_c, printed by $c
constexpr int kHostDirectoryLine = 5;   // host_dir, which holds INF.SYS and the wp directory
constexpr int kHostSysopTextLine = 11;  // host_text_v, printed by $V
constexpr int kHostContactLine = 12;    // host_text_o, printed by $O
constexpr int kLastHostLineTaken = kHostContactLine;

// Room of a host configuration line as it is read: 254 characters and a NUL. A longer line is
// one line all the same, its end skipped.
constexpr int kHostLineRoom = 255;

// Reads the host configuration line by line from the start of the file: a line whose first
// character is "#" does not count; every other line is counted from 1, blank lines and lines
// beginning with ";" included.
class HostConfigReader {
 public:
  explicit HostConfigReader(platform::File& file);

  // The next line of the file, whether it counts or not; false at the end of the file.
  bool next_line();

  // The line read last, as written (its beginning when it is longer than kHostLineRoom - 1).
  const ConfigLine& line() const { return line_; }
  // Its count, 0 when it does not count.
  int counted() const { return counted_now_; }
  // Lines counted so far.
  int counted_lines() const { return counted_; }
  // Its text cut with cut_at_comment, as the door stores a line it takes.
  const char* value() const { return value_; }

 private:
  platform::File& file_;
  ConfigLine line_;
  int counted_ = 0;
  int counted_now_ = 0;
  char value_[kConfigLineRoom] = "";
};

// Reads host_text_c, host_dir, host_text_v and host_text_o into the run's context (and the
// directory line as written into run.host_dir_line). Ends the run with the open failure
// report when the file cannot be opened.
void load_host_config(DoorRun& run);

// The fields of a user record that the door reads.
struct UserRecordTexts {
  char call_sign[7] = "";  // $U
  char name[13] = "";      // $I
  int8_t language = 0;
};

// Reads record `number` of an open INF.SYS. False when there is no whole record of that
// number (negative, past the end, or beyond a signed 32-bit offset).
bool read_user_record(platform::File& file, int64_t number, UserRecordTexts& record);

// Reads the user's record (record number text) from host_dir + "INF.SYS" into user_text_u,
// user_text_i and language. False when the record does not exist (negative or past the end).
bool load_user_record(DoorRun& run, const char* record_number_text);

}  // namespace keldrun
