// SPDX-License-Identifier: MIT
// The caller's side of a host session (see caller_connection.h).
#include "host/caller_connection.h"

#include <cmath>

#include "platform/caller_line.h"
#include "platform/hang_up.h"
#include "platform/monotonic_clock.h"

namespace keldrun::tools::host {
namespace {

constexpr std::size_t kReadRoom = 4096;

// A span of seconds as the caller reads it: "1 minute", "5 minutes", "30 seconds".
std::string duration_text(double seconds) {
  // Taking off a hundredth before rounding up keeps a tiny excess from adding a second: 300.004
  // gives 300 and reads "5 minutes", not "301 seconds", while 299.6 still rounds up to 300.
  long whole = static_cast<long>(std::ceil(seconds - 0.01));
  // A limit already reached, with zero or less left, is still told as "1 second".
  if (whole < 1) whole = 1;
  if (whole % 60 == 0) {
    long minutes = whole / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

}  // namespace

CallerConnection::CallerConnection(int input, int output, TerminalMode mode, std::size_t room,
                                   bool echo_lines)
    : input_(input), output_(output), mode_(mode), echo_lines_(echo_lines), editor_(room) {}

void CallerConnection::open() {
  if (mode_ == TerminalMode::kTelnet) send(telnet_.opening_offer());
}

void CallerConnection::send(const std::string& bytes) {
  // After the first failed write, later output is dropped; read_line turns the flag into a
  // hang-up.
  if (lost_ || bytes.empty()) return;
  if (!platform::write_all(output_, bytes.data(), bytes.size())) lost_ = true;
}

std::string CallerConnection::for_the_screen(const char* bytes, std::size_t count) {
  if (mode_ == TerminalMode::kLine) return std::string(bytes, count);
  std::string out;
  out.reserve(count + count / 16);
  // The carriage return flag outlives the call, so a CR ending one piece and an LF starting the
  // next still count as one pair.
  for (std::size_t i = 0; i < count; ++i) {
    // Every LF reaches the screen as CR LF; a CR LF written as such stays as it is.
    if (bytes[i] == '\n' && !last_was_carriage_return_) out.push_back('\r');
    out.push_back(bytes[i]);
    last_was_carriage_return_ = bytes[i] == '\r';
  }
  // Escaping comes last, over the finished bytes. In raw mode it starts only once the peer has
  // spoken telnet.
  if (mode_ == TerminalMode::kTelnet || telnet_.peer_speaks_telnet()) {
    return TelnetProtocol::escape(out.data(), out.size());
  }
  return out;
}

void CallerConnection::send_door_output(const char* bytes, std::size_t count) {
  // Keeps what stands on the unfinished line, so that read_line can draw the prompt again after a
  // warning: "Hello\nName: " leaves "Name: ".
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      door_line_.clear();
    } else {
      door_line_.push_back(bytes[i]);
    }
  }
  send(for_the_screen(bytes, count));
}

void CallerConnection::send_notice(const std::string& text) {
  std::string shown = door_line_.empty() && editor_.typed().empty() ? "" : "\n";
  shown += text;
  shown += "\n";
  send(for_the_screen(shown.data(), shown.size()));
}

// Takes a whole line out of what has been read, if there is one.
bool CallerConnection::take_pending(std::string& line) {
  if (mode_ == TerminalMode::kLine) {
    std::size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      // A piece without LF waits for more input until the end has been seen.
      if (!ended_ || pending_.empty()) return false;
      end = pending_.size();  // the last line of the input, without its line end
    }
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1 > pending_.size() ? pending_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Going through send_door_output lets the LF empty door_line_, so the prompt counts as
    // finished.
    if (echo_lines_) send_door_output((line + "\n").data(), line.size() + 1);
    return true;
  }
  std::string echo;
  std::size_t used = 0;
  bool ended = false;
  // Stops at the byte that completes a line; anything typed ahead stays in pending_ for the next
  // call.
  while (used < pending_.size() && !ended) {
    ended = editor_.take(static_cast<unsigned char>(pending_[used]), echo);
    ++used;
  }
  pending_.erase(0, used);
  // The echo bypasses send_door_output, so door_line_ holds the prompt without the typed text.
  send(for_the_screen(echo.data(), echo.size()));
  if (!ended) return false;
  door_line_.clear();
  line = editor_.take_line();
  return true;
}

LineOutcome CallerConnection::read_line(SessionClock& clock, std::string& line,
                                        std::string& reason) {
  char buffer[kReadRoom];
  while (true) {
    // Input already received is used up before a lost line, a signal, the end of input or the
    // clock is looked at.
    if (take_pending(line)) return LineOutcome::kLine;
    if (lost_) {
      reason = "the connection was lost";
      return LineOutcome::kHangUp;
    }
    if (platform::hang_up_signalled()) {
      reason = "hang-up signal";
      return LineOutcome::kHangUp;
    }
    if (ended_) {
      if (mode_ == TerminalMode::kLine) return LineOutcome::kEndOfInput;
      reason = "end of input";
      return LineOutcome::kHangUp;
    }
    double now = platform::monotonic_seconds();
    switch (clock.due(now)) {
      case ClockEvent::kIdleWarning:
        send_notice("Are you still there? The session ends in " +
                    duration_text(clock.seconds_to_next(now)) + " unless you type something.");
        // Prompt and typed text are redrawn with send, because send_door_output would append the
        // prompt to door_line_ a second time.
        send(for_the_screen(door_line_.data(), door_line_.size()));
        send(for_the_screen(editor_.typed().data(), editor_.typed().size()));
        continue;
      case ClockEvent::kTimeWarning:
        send_notice("Your time is nearly up: the session ends in " +
                    duration_text(clock.seconds_to_next(now)) + ".");
        send(for_the_screen(door_line_.data(), door_line_.size()));
        send(for_the_screen(editor_.typed().data(), editor_.typed().size()));
        continue;
      case ClockEvent::kIdleEnd:
        send_notice("Nothing was typed for too long: the session is over.");
        return LineOutcome::kIdle;
      case ClockEvent::kTimeEnd:
        send_notice("Your time is up: the session is over.");
        return LineOutcome::kTimeUp;
      case ClockEvent::kNone:
        break;
    }
    // Waits no longer than the clock's next event; a wait that brings no input goes round again to
    // check the signal and the clock.
    platform::WaitResult waited = platform::wait_readable(input_, clock.seconds_to_next(now));
    if (waited != platform::WaitResult::kReadable) continue;
    long got = platform::read_some(input_, buffer, sizeof buffer, reason);
    if (got == -2) continue;
    if (got < 0) {
      reason = "read error: " + reason;
      return LineOutcome::kHangUp;
    }
    if (got == 0) {
      // One more pass lets take_pending hand over a last line without LF before the end is
      // reported.
      ended_ = true;
      continue;
    }
    std::string data;
    if (mode_ == TerminalMode::kLine) {
      data.assign(buffer, static_cast<std::size_t>(got));
    } else {
      std::string reply;
      telnet_.take(buffer, static_cast<std::size_t>(got), data, reply);
      // The reply is protocol bytes, so it skips the line end conversion and escaping of
      // for_the_screen.
      send(reply);
    }
    // A read that held only telnet commands yields no data and does not count as a keystroke.
    if (!data.empty()) clock.keystroke(platform::monotonic_seconds());
    pending_ += data;
  }
}

}  // namespace keldrun::tools::host
