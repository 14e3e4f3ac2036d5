// keldrun-admin host: runs one session at the terminal the way the bulletin board does.
// Counter 0 first, then one run of the door per typed line with the counter counting up,
// the typed words as separate arguments and a placeholder in argument 3. The door's output
// is relayed to standard output unchanged; the session ends on status 0 or 2, or at end of
// input. With --dropfile it serves as a modern board's door, the caller taken from the drop
// file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "commands.h"
#include "format/user_record_layout.h"
#include "host/drop_file.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/working_directory.h"

namespace keldrun::tools {
namespace {

// The last record INF.SYS can hold: the door reads a record at a signed 32-bit offset.
constexpr long long kLastRecord = format::kLastUserRecord;

constexpr const char* kDescription =
    "Runs one door session at the terminal as the bulletin board would: the door is started\n"
    "with counter 0, then once for every line typed, until it ends with status 0 or 2 or the\n"
    "input ends.";

// The values of host's command line.
struct HostOptions {
  std::string door;
  std::string session = "GUEST";
  int record = 0;
  std::string script;
  std::string dropfile;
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
            "come from the drop file PATH (DOOR32.SYS or DOOR.SYS)");
  line.progress_switch(options.progress);
}

std::string directory_of_this_program() {
  std::string path = platform::program_path(nullptr);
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

// What the session has written to standard output: the host's own messages start on a line
// of their own even when the door's last output had no line end.
struct Output {
  bool at_line_start = true;
  void write(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::fwrite(bytes, 1, count, stdout);
    at_line_start = bytes[count - 1] == '\n';
  }
};

// The host's own message on standard error, on a new line.
void host_message(Output& output, const std::string& text) {
  std::fflush(stdout);
  if (!output.at_line_start) std::fputc('\n', stderr);
  std::fprintf(stderr, "keldrun-admin host: %s\n", text.c_str());
}

// Runs the door once, relaying its standard output; returns its exit status, or -1 when it
// did not exit normally.
int run_door_once(const HostOptions& options, int counter, const std::vector<std::string>& words,
                  Output& output) {
  std::vector<std::string> args = {options.door, options.session, std::to_string(counter), "-",
                                   std::to_string(options.record)};
  args.insert(args.end(), words.begin(), words.end());
  int status = platform::run_program(
      args, "keldrun-admin host",
      [&output](const char* bytes, std::size_t count) { output.write(bytes, count); });
  std::fflush(stdout);
  return status;
}

bool read_line(std::FILE* from, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(from)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c != EOF || !line.empty();
}

}  // namespace

int host_command(int argc, char** argv) {
  HostOptions options;
  cli::CommandLine command_line("host", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  if (!options.dropfile.empty()) {
    for (const char* chosen_by_the_drop_file : {"--session", "--record"}) {
      if (command_line.given(chosen_by_the_drop_file)) {
        return command_line.usage_error(std::string(chosen_by_the_drop_file) +
                                        " cannot be given with --dropfile");
      }
    }
    host::DropFileUser user;
    std::string error;
    if (!host::read_drop_file(options.dropfile, user, error)) {
      std::fprintf(stderr, "keldrun-admin host: %s\n", error.c_str());
      return 1;
    }
    options.session = host::session_name_for(user);
    options.record = static_cast<int>(host::door_record_for(user));
  }
  if (options.door.empty()) options.door = directory_of_this_program() + "/keldrun";
  options.door = absolute_path(options.door);

  std::FILE* input = stdin;
  if (!options.script.empty()) {
    std::string error;
    input = platform::open_regular_stream(options.script, error);
    if (input == nullptr) {
      std::fprintf(stderr, "keldrun-admin host: cannot open script %s: %s\n",
                   options.script.c_str(), error.c_str());
      return 2;
    }
  }
  bool echo = input != stdin;
  Output output;
  int counter = 0;
  int status = run_door_once(options, counter, {}, output);
  std::string line;
  while (status == 1) {
    std::fflush(stdout);
    if (!read_line(input, line)) {
      host_message(output, "end of input, session left open");
      break;
    }
    if (echo) {
      line += '\n';
      output.write(line.data(), line.size());
      line.pop_back();
    }
    status = run_door_once(options, ++counter, split_words(line), output);
  }
  if (input != stdin) std::fclose(input);
  std::fflush(stdout);
  if (status == 0 || status == 2) {
    host_message(output, "session ended with status " + std::to_string(status));
  } else if (status != 1) {
    host_message(output, "the door failed (status " + std::to_string(status) + ")");
    return 1;
  }
  return 0;
}

}  // namespace keldrun::tools
