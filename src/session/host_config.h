// The bulletin-board host's own files that the door reads: four lines of the host
// configuration (counted lines 4, 5, 11 and 12) and the user's record in INF.SYS.
#pragma once

namespace keldrun {

// Reads host_text_c, host_dir, host_text_v and host_text_o into session(). Ends the run
// with the open failure report when the file cannot be opened.
void load_host_config();

// Reads the user's record (record number text) from host_dir + "INF.SYS" into user_text_u,
// user_text_i and language. False when the record does not exist (negative or past the end).
bool load_user_record(const char* record_number_text);

}  // namespace keldrun
