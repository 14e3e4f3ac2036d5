// SPDX-License-Identifier: MIT
// The caller's side of a host session: where keystrokes come from and the door's output
// goes, in one of three terminal modes, with the line editing, the telnet protocol and the
// session's time and idle limits applied to reading.
#pragma once

#include <cstddef>
#include <string>

#include "host/line_editor.h"
#include "host/session_clock.h"
#include "host/telnet_protocol.h"

namespace keldrun::tools::host {

enum class TerminalMode {
  kLine,    // a terminal's line discipline echoes and edits; lines end at LF, output as is
  kRaw,     // keystroke by keystroke: the host echoes and edits, output lines end in CR LF,
            // and a telnet client's commands are answered when one speaks them
  kTelnet,  // the same on a telnet connection: the host opens the negotiation itself
};

// How reading a line ended.
enum class LineOutcome { kLine, kEndOfInput, kHangUp, kIdle, kTimeUp };

class CallerConnection {
 public:
  // `input` and `output` may be the same descriptor (a socket). `room`: the most bytes a
  // typed line may hold. `echo_lines`: in line mode, show each line read after the prompt
  // (a script read from a file).
  CallerConnection(int input, int output, TerminalMode mode, std::size_t room, bool echo_lines);

  // Starts the session on the line (the telnet offer).
  void open();

  // Relays door output to the caller.
  void send_door_output(const char* bytes, std::size_t count);

  // Reads the next line the caller types into `line`, watching `clock`: warnings are shown
  // when due. On kHangUp, `reason` says what was seen.
  LineOutcome read_line(SessionClock& clock, std::string& line, std::string& reason);

  // Shows the host's own text to the caller on a line of its own (LF line ends in `text`).
  void send_notice(const std::string& text);

  // True once writing to the caller has failed: the line has gone.
  bool lost() const { return lost_; }

  // True when the last byte written to the caller ended a line.
  bool at_line_start() const { return door_line_.empty(); }

 private:
  void send(const std::string& bytes);
  std::string for_the_screen(const char* bytes, std::size_t count);
  bool take_pending(std::string& line);

  int input_;
  int output_;
  TerminalMode mode_;
  bool echo_lines_;
  LineEditor editor_;
  TelnetProtocol telnet_;
  std::string pending_;    // bytes read and not yet taken into a line
  std::string door_line_;  // the door's output since its last line end: the prompt shown
  bool last_was_carriage_return_ = false;
  bool ended_ = false;
  bool lost_ = false;
};

}  // namespace keldrun::tools::host
