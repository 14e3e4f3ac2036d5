// SPDX-License-Identifier: MIT
// keldrun-admin host: runs one session the way the bulletin board does. Counter 0 first,
// then one run of the door per typed line with the counter counting up, the typed words as
// separate arguments and a placeholder in argument 3. The session ends on the door's status
// 0 or 2, at end of input, when the caller hangs up, or at the time or idle limit. With
// --dropfile it serves as a modern board's door, the caller taken from the drop file and the
// connection from standard input and output or the socket the drop file names; keystrokes
// are echoed and edited here unless a terminal does it (caller_connection.h).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/printable_text.h"
#include "commands.h"
#include "format/user_record_layout.h"
#include "host/caller_connection.h"
#include "host/drop_file.h"
#include "host/session_clock.h"
#include "platform/caller_line.h"
#include "platform/child_process.h"
#include "platform/hang_up.h"
#include "platform/monotonic_clock.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/system_log.h"
#include "platform/working_directory.h"
#include "session/session_context.h"

namespace keldrun::tools {
namespace {

// The last record INF.SYS can hold: the door reads a record at a signed 32-bit offset.
constexpr long long kLastRecord = format::kLastUserRecord;
// The door joins at most this many typed bytes into its input line.
constexpr std::size_t kTypedLineRoom = kInputLineRoom - 1;
constexpr double kDefaultIdleMinutes = 5;
constexpr double kLargestMinutes = 1440;
constexpr int kInputDescriptor = 0;
constexpr int kOutputDescriptor = 1;

// Exit statuses of host.
constexpr int kSessionEnded = 0;  // the user left, hung up, idled or ran out of time
constexpr int kDoorFailed = 1;    // the door reported a failure, could not run or crashed

constexpr const char* kDescription =
    "Runs one door session as the bulletin board would: the door is started with counter 0,\n"
    "then once for every line typed, until it ends with status 0 or 2, the input ends, the\n"
    "caller hangs up or a time or idle limit is reached.";

// The values of host's command line.
struct HostOptions {
  std::string door;
  std::string session = "GUEST";
  int record = 0;
  std::string script;
  std::string dropfile;
  std::string terminal = "auto";
  double idle_minutes = kDefaultIdleMinutes;
  double time_limit_minutes = 0;
  bool progress = false;
};

void define_command_line(cli::CommandLine& line, HostOptions& options) {
  line.text("--door", options.door, "PATH", "the door program (default: keldrun beside this tool)");
  line.text("--session", options.session, "NAME",
            "the session name, the user's call sign (default: GUEST)");
  line.number("--record", options.record, 0, kLastRecord, "N",
              "the user's record number in INF.SYS (default: 0)");
  line.text("--script", options.script, "FILE",
            "read the typed lines from FILE instead of standard input; each line\n"
            "is echoed after the door's prompt as a terminal would show it");
  line.text("--dropfile", options.dropfile, "PATH",
            "run as a modern board's door: the session name and record number\n"
            "come from the drop file PATH (DOOR32.SYS or DOOR.SYS), the connection\n"
            "from standard input and output or the socket DOOR32.SYS names");
  line.text("--terminal", options.terminal, "MODE",
            "who echoes and edits the caller's typing: line (a terminal does),\n"
            "raw (this tool does, output lines end in CR LF), telnet (raw on a\n"
            "telnet connection, negotiated); auto (default): line when the input\n"
            "is a terminal or a script, telnet for a DOOR32.SYS socket, else raw");
  line.fraction("--idle", options.idle_minutes, 0, kLargestMinutes, "MINUTES",
                "end the session when nothing is typed for MINUTES (fractions allowed;\n"
                "default 5, 0 for no limit), with a warning first");
  line.fraction("--time-limit", options.time_limit_minutes, 0, kLargestMinutes, "MINUTES",
                "end the session after MINUTES at most (fractions allowed; default 0,\n"
                "no limit but the drop file's time left), with a warning first");
  line.progress_switch(options.progress);
}

std::string directory_of_this_program() {
  char room[platform::kProgramPathRoom];
  std::string path = platform::program_path(nullptr, room);
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The door path made absolute without resolving a final symbolic link, so that the door
// finds the configuration beside the path it was started under.
std::string absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd = platform::working_directory();
  if (cwd.empty()) return path;
  return cwd + "/" + path;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The printable characters of a drop file's name, for the door's welcome.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The host's own messages: on standard error, each on a line of its own.
class HostMessages {
 public:
  explicit HostMessages(const host::CallerConnection* caller_on_stdout)
      : caller_on_stdout_(caller_on_stdout) {}
  void say(const std::string& text) const {
    std::fflush(stdout);
    if (caller_on_stdout_ != nullptr && !caller_on_stdout_->at_line_start()) {
      std::fputc('\n', stderr);
    }
    std::fprintf(stderr, "keldrun-admin host: %s\n", text.c_str());
  }
  // A failure of the host's own: also in the system log, with the session name.
  void fail(const std::string& session, const std::string& text) const {
    say(text);
    platform::write_system_log(("session " + session + ": keldrun-admin host: " + text).c_str());
  }

 private:
  const host::CallerConnection* caller_on_stdout_;
};

// How one run of the door ended: its status (-1 when it did not exit normally) and its
// failure report.
struct DoorOutcome {
  int status = -1;
  std::string report;
};

DoorOutcome run_door_once(const HostOptions& options, const std::vector<std::string>& environment,
                          int counter, const std::vector<std::string>& words,
                          host::CallerConnection& caller) {
  std::vector<std::string> args = {options.door, options.session, std::to_string(counter), "-",
                                   std::to_string(options.record)};
  args.insert(args.end(), words.begin(), words.end());
  platform::ChildSettings settings;
  settings.environment = environment;
  settings.input_from_null = true;
  settings.failure_channel = true;
  DoorOutcome run;
  run.status = platform::run_program(
      args, "keldrun-admin host",
      [&caller](const char* bytes, std::size_t count) { caller.send_door_output(bytes, count); },
      settings, &run.report);
  while (!run.report.empty() && run.report.back() == '\n') run.report.pop_back();
  return run;
}

bool choose_mode(const std::string& name, bool on_socket, bool from_script,
                 host::TerminalMode& mode) {
  if (name == "line") {
    mode = host::TerminalMode::kLine;
  } else if (name == "raw") {
    mode = host::TerminalMode::kRaw;
  } else if (name == "telnet") {
    mode = host::TerminalMode::kTelnet;
  } else if (name == "auto") {
    if (on_socket) {
      mode = host::TerminalMode::kTelnet;
    } else if (from_script || platform::is_terminal(kInputDescriptor)) {
      mode = host::TerminalMode::kLine;
    } else {
      mode = host::TerminalMode::kRaw;
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

int host_command(int argc, char** argv) {
  HostOptions options;
  cli::CommandLine command_line("host", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  host::TerminalMode checked;
  if (!choose_mode(options.terminal, false, false, checked)) {
    return command_line.usage_error("--terminal must be auto, line, raw or telnet, not '" +
                                    options.terminal + "'");
  }
  HostMessages messages(nullptr);
  host::DropFileUser user;
  std::vector<std::string> door_environment;
  double time_limit = options.time_limit_minutes * 60;
  if (!options.dropfile.empty()) {
    for (const char* chosen_by_the_drop_file : {"--session", "--record"}) {
      if (command_line.given(chosen_by_the_drop_file)) {
        return command_line.usage_error(std::string(chosen_by_the_drop_file) +
                                        " cannot be given with --dropfile");
      }
    }
    std::string error;
    if (!host::read_drop_file(options.dropfile, user, error)) {
      // The error quotes the drop file's text: its control bytes are shown escaped.
      messages.fail(options.session, cli::printable_text(error));
      return kDoorFailed;
    }
    options.session = host::session_name_for(user);
    options.record = static_cast<int>(host::door_record_for(user));
    door_environment.push_back(std::string(platform::kCallerNameVariable) + "=" +
                               printable(user.real_name));
    double board_limit = static_cast<double>(user.minutes_left) * 60;
    if (board_limit > 0 && (time_limit <= 0 || board_limit < time_limit)) time_limit = board_limit;
  }
  host::TerminalMode mode = host::TerminalMode::kLine;
  choose_mode(options.terminal, user.socket, !options.script.empty(), mode);
  if (options.door.empty()) options.door = directory_of_this_program() + "/keldrun";
  options.door = absolute_path(options.door);

  int input = kInputDescriptor;
  int output = kOutputDescriptor;
  if (user.socket) {
    std::string reason;
    int handle = static_cast<int>(user.socket_handle);
    if (!platform::is_open_socket(handle, reason)) {
      messages.fail(options.session,
                    options.dropfile + ":" + std::to_string(host::kSocketHandleLine) +
                        ": the socket handle " + std::to_string(handle) + " is " + reason);
      return kDoorFailed;
    }
    platform::keep_from_children(handle);
    input = output = handle;
  }
  if (!options.script.empty()) {
    std::string error;
    input = platform::open_regular_file(options.script, error);
    if (input < 0) {
      messages.fail(options.session, "cannot open script " + options.script + ": " + error);
      return cli::kUsageStatus;
    }
  }
  platform::watch_for_hang_up();
  host::CallerConnection caller(input, output, mode, kTypedLineRoom,
                                mode == host::TerminalMode::kLine && !options.script.empty());
  if (output == kOutputDescriptor) messages = HostMessages(&caller);
  host::SessionClock clock(platform::monotonic_seconds(), time_limit, options.idle_minutes * 60);
  caller.open();

  int counter = 0;
  DoorOutcome run = run_door_once(options, door_environment, counter, {}, caller);
  std::string line;
  std::string reason;
  host::LineOutcome outcome = host::LineOutcome::kLine;
  while (run.status == 1 && run.report.empty() && !platform::hang_up_signalled()) {
    outcome = caller.read_line(clock, line, reason);
    if (outcome != host::LineOutcome::kLine) break;
    run = run_door_once(options, door_environment, ++counter, split_words(line), caller);
  }
  if (!options.script.empty()) platform::close_descriptor(input);
  if (!run.report.empty()) {
    // The door has put its report in the system log already. A failed run is told as such
    // even when the caller hung up meanwhile.
    messages.say("the door failed: " + run.report);
    return kDoorFailed;
  }
  if (outcome == host::LineOutcome::kLine && platform::hang_up_signalled()) {
    outcome = host::LineOutcome::kHangUp;
    reason = "hang-up signal";
  }
  if (outcome == host::LineOutcome::kLine && caller.lost()) {
    outcome = host::LineOutcome::kHangUp;
    reason = "the connection was lost";
  }
  switch (outcome) {
    case host::LineOutcome::kEndOfInput:
      messages.say("end of input, session left open");
      return kSessionEnded;
    case host::LineOutcome::kHangUp:
      messages.say("the caller hung up (" + reason + "), session ended");
      return kSessionEnded;
    case host::LineOutcome::kIdle:
      messages.say("nothing typed for the idle limit, session ended");
      return kSessionEnded;
    case host::LineOutcome::kTimeUp:
      messages.say("the caller's time ran out, session ended");
      return kSessionEnded;
    case host::LineOutcome::kLine:
      break;
  }
  if (run.status == 0 || run.status == 2) {
    messages.say("session ended with status " + std::to_string(run.status));
    return kSessionEnded;
  }
  messages.fail(options.session, "the door failed (status " + std::to_string(run.status) + ")");
  return kDoorFailed;
}

}  // namespace keldrun::tools
