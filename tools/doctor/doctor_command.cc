// SPDX-License-Identifier: MIT
// keldrun-admin doctor: checks an installation as the door started under PROGRAM_PATH will see
// it: the configuration file it opens and from where, each configuration value, the host
// configuration lines and INF.SYS it reads, every catalogue, the state directory, and the
// databases (by check). The door's own path rules and readers do the finding and reading, so
// that what is reported is what the door would do.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "check/directory_check.h"
#include "cli/command_line.h"
#include "cli/plural.h"
#include "commands.h"
#include "doctor/catalogue_check.h"
#include "doctor/findings.h"
#include "format/user_record_layout.h"
#include "platform/file.h"
#include "platform/path_map.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/host_config.h"
#include "session/program_config.h"
#include "session/program_config_reader.h"
#include "session/session_context.h"

namespace keldrun::tools {

namespace {

using doctor::Findings;

constexpr const char* kDescription =
    "Checks the installation of the door started as PROGRAM_PATH, as that door will see it,\n"
    "from the working directory the board starts it in (run doctor from there): the\n"
    "configuration file it opens and from where, each configuration value, the host\n"
    "configuration lines and INF.SYS, every catalogue, that the state directory exists and\n"
    "is writable, and the databases (as 'check' does). One line per finding; exit status 0\n"
    "when there is no problem, 1 when there is one, 2 for bad usage.";

// Signed, like the long that holds the file's length, so that the remainder in check_user_file is
// worked out without a change of sign.
constexpr long kUserRecordSize = static_cast<long>(format::kUserRecordSize);
// Joined straight to value 2 to make the test file of check_state_directory. A file already there
// under this name would be lost, since the probe is removed afterwards.
constexpr const char* kProbeName = ".keldrun-doctor-probe";

struct DoctorOptions {
  bool progress = false;
  std::string program;
};

// Must run before parse(), which fills the fields of options through what is registered here.
void define_command_line(cli::CommandLine& line, DoctorOptions& options) {
  line.progress_switch(options.progress);
  line.operand("PROGRAM_PATH", options.program, "the door's program path as the board starts it");
}

// The file a door path text names on this system, for showing; the text itself when it
// cannot be mapped.
std::string mapped(const std::string& door_path) {
  char out[platform::kMappedPathRoom];
  if (!platform::map_path(door_path.c_str(), out, sizeof out)) return door_path;
  return out;
}

// A value as the door takes it: in quotes when blanks or tabs at either end are part of it.
std::string quoted_if_padded(const std::string& value) {
  // The test for empty comes first because front() and back() are undefined on an empty string.
  const bool padded = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                         value.back() == ' ' || value.back() == '\t');
  // Blanks inside the value do not bring quotes: "my door.cfg" stays bare, while "door.cfg " is
  // shown with them so that the trailing blank can be seen.
  return padded ? "\"" + value + "\"" : value;
}

// Adds the mapped file in parentheses only when it differs from the text, so a path that maps to
// itself is shown once.
std::string shown(const std::string& door_path) {
  std::string file = mapped(door_path);
  std::string text = quoted_if_padded(door_path);
  return file == door_path ? text : text + " (" + file + ")";
}

// Either slash counts, and an empty value gives false. The callers need this because a file name
// is joined to these values with nothing put between.
bool ends_with_separator(const std::string& value) {
  return !value.empty() && (value.back() == '/' || value.back() == '\\');
}

// Where the door looks for its configuration and whether it finds it; the path opened.
std::string find_configuration(const std::string& program, Findings& findings) {
  char name[kConfigSearchRoom];
  config_name_from_program_path(program.c_str(), name, sizeof name);
  std::string beside = name;
  std::size_t first_dot = program.find('.');
  std::size_t last_slash = program.rfind('/');
  // A dot before the last slash lies in a directory name. With "/opt/v1.0/door" the first dot is
  // at 7 and the last slash at 9, so the name is cut inside "v1.0" and never reaches "door".
  if (first_dot != std::string::npos && last_slash != std::string::npos && first_dot < last_slash) {
    findings.note("configuration",
                  "the program path has a \".\" in a directory name, which ends the name of " +
                      std::string("the configuration file there: the door looks for ") + beside +
                      " (keep the configuration there, or start the door from a path without a " +
                      "\".\")");
  }
  // The length must stay below kPathRoom to leave a place for the terminating NUL. An empty name
  // enters neither branch and goes on to the search by file name.
  if (!beside.empty() && beside.size() < static_cast<std::size_t>(kPathRoom)) {
    platform::File file;
    // Opening the file, rather than asking whether it exists, also shows that it can be read. The
    // handle is dropped on return, and configuration_values opens the path again.
    if (platform::file_open_read(file, beside.c_str(), platform::FileMode::kText)) {
      findings.ok("configuration", shown(beside) + ", beside the program");
      return beside;
    }
  } else if (!beside.empty()) {
    findings.note("configuration", beside +
                                       " is longer than 79 characters; the door does not "
                                       "look for it beside the program");
  }
  char file_name[kConfigSearchRoom];
  char found[kConfigSearchRoom];
  // The fallback drops the directory and searches by the bare file name, even when the path beside
  // the program was too long to try.
  strip_to_file_name(beside.c_str(), file_name, sizeof file_name);
  if (search_for_config(file_name, found)) {
    // The search may give back a path longer than the door takes. It is then reported as found but
    // unusable, which is a different fault from not being found at all.
    if (std::strlen(found) < static_cast<std::size_t>(kPathRoom)) {
      findings.ok("configuration", shown(found) + ", found by its name " + file_name +
                                       " (not beside the program: in the working directory " +
                                       "or on PATH)");
      return found;
    }
    findings.problem("configuration", std::string(found) +
                                          " is found by its name but is longer than 79 "
                                          "characters, so the door does not open it");
    // The empty result makes doctor_command leave out the checks of the values, since the door
    // would have none to work with.
    return "";
  }
  std::string cwd;
  std::error_code error;
  // With the error argument a working directory that cannot be determined gives an empty path
  // instead of an exception, and the message is still printed.
  cwd = std::filesystem::current_path(error).string();
  findings.problem("configuration",
                   "not found: the door looks for " + beside + " (the program path up to its " +
                       "first \".\", then \".CFG\"), then for " + file_name +
                       " in the working directory " + cwd + " and in each directory of PATH (" +
                       platform::search_path_variable() +
                       "); the door reports \"Configuration file  cannot be opened.\"");
  // A file beside the program with the program's name and another ending may be the one meant.
  std::filesystem::path beside_path(mapped(beside));
  // The stem is the file name without its last ending, "DOOR" for "DOOR.CFG". It and the directory
  // entries are put in capitals so that the comparison ignores case.
  std::string stem = beside_path.stem().string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Given the error argument, a directory that cannot be opened yields an empty range, so the hint
  // is left out and the problem above stands alone.
  for (const auto& entry : std::filesystem::directory_iterator(beside_path.parent_path(), error)) {
    std::string other = entry.path().filename().string();
    std::string upper = other;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only a file can be the configuration: a directory such as the door's own "V1.0" is not.
    if (!entry.is_regular_file(error)) continue;
    // rfind with position 0 is a test for a prefix. For the stem "DOOR" it lets "door.ini"
    // through, but not "DOORS.INI", because the dot belongs to the prefix; the program's own
    // "DOOR.EXE" is ruled out by name.
    if (upper.rfind(stem + ".", 0) == 0 && upper != stem + ".EXE" && upper != stem) {
      findings.note("configuration", "there is " + entry.path().string() +
                                         ": if it is the configuration, name it " +
                                         beside_path.filename().string());
    }
  }
  return "";
}

// The state directory: it exists, and a file can be put there the way the door replaces a
// state file.
void check_state_directory(const std::string& value, Findings& findings) {
  const char* what = "value 2, state directory";
  if (value.empty()) {
    findings.problem(what, "missing");
    return;
  }
  // Without the separator the last part of the value would become the start of the file name:
  // "/var/state" and a session "x" would make "/var/statex".
  if (!ends_with_separator(value)) {
    findings.problem(what, value + " does not end with \"/\" or \"\\\": the door puts the " +
                               "session name straight after it");
    return;
  }
  std::string probe = value + kProbeName;
  std::string file = mapped(probe);
  std::error_code error;
  // The directory is taken from the mapped probe, not from the value itself, so what is tested is
  // the place where a file joined to the value ends up.
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  if (!std::filesystem::is_directory(dir, error)) {
    findings.problem(what, shown(value) + " is not a directory (the door reports the state " +
                               "file as a file that cannot be opened)");
    return;
  }
  // The superuser may write where the board's user cannot: then the permissions tell.
  if (platform::running_as_superuser()) {
    using std::filesystem::perms;
    perms mode = std::filesystem::status(dir, error).permissions();
    // One write bit for owner, group or others is enough to pass. The bits do not tell whether the
    // board's user is the one who holds it, which is why the note further down is still given.
    if ((mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) {
      findings.problem(what, shown(value) + " lets no user write in it (only the superuser, as " +
                                 "whom doctor runs): the door cannot store a state file");
      return;
    }
  }
  char byte = 0;
  // Replacing a file needs the right to create one in the directory, which the permission bits
  // alone do not prove. One byte is enough for the trial.
  if (!platform::replace_file(file.c_str(), &byte, 1)) {
    findings.problem(what, shown(value) + " is not writable: the door cannot store a state file");
    return;
  }
  // The error is not looked at: a probe that cannot be removed brings no finding.
  std::filesystem::remove(file, error);
  // The trial above succeeds for the superuser whatever the permissions say, so the ok claims only
  // the permission bits and the note names what remains open.
  if (platform::running_as_superuser()) {
    findings.ok(what, shown(value) + ", a directory with write permission");
    findings.note(what,
                  "doctor runs as the superuser, who may write where the board's user "
                  "cannot: run it as the board's user to see whether the door can store "
                  "its state files");
    return;
  }
  findings.ok(what, shown(value) + ", a directory the door can write in");
}

// A configuration line longer than the door reads of a line: it is still one line, but
// what stands past its room is not read.
void name_cut_short_line(const std::string& what, const std::string& file, const ConfigLine& line,
                         int room, Findings& findings) {
  findings.problem(what, file + " line " + std::to_string(line.number) + " is " +
                             std::to_string(line.length) + " characters long; the door reads " +
                             std::to_string(room - 1) + " characters of a line and skips the " +
                             "rest of it");
}

// The host configuration's counted lines 4, 5, 11 and 12; returns the system directory.
std::string check_host_configuration(const std::string& path, Findings& findings) {
  const char* what = "host configuration";
  platform::File file;
  // The length is tested first, so a path with no room for its NUL is never opened and is reported
  // like a file that cannot be opened.
  if (path.size() >= static_cast<std::size_t>(kPathRoom) ||
      !platform::file_open_read(file, path.c_str(), platform::FileMode::kText)) {
    findings.problem(what, shown(path) + " cannot be opened");
    return "";
  }
  // One row for each counted line the door keeps. The room is the size of the door's own
  // SessionContext field, so the limit reported here follows that field when it changes.
  struct Line {
    int counted;
    const char* meaning;
    std::size_t room;
    std::string value;
    bool seen = false;
  } lines[] = {
      {kHostBoardNameLine, "board name ($c)", sizeof(SessionContext::host_text_c), "", false},
      {kHostDirectoryLine, "system directory", sizeof(SessionContext::host_dir), "", false},
      {kHostSysopTextLine, "text of $V", sizeof(SessionContext::host_text_v), "", false},
      {kHostContactLine, "text of $O", sizeof(SessionContext::host_text_o), "", false},
  };
  HostConfigReader reader(file);
  // Runs through the whole file, so lines with no row in the table are also checked for being cut
  // short.
  while (reader.next_line()) {
    if (reader.line().cut_short) {
      name_cut_short_line(what, path, reader.line(), kHostLineRoom, findings);
    }
    for (Line& line : lines) {
      if (line.counted != reader.counted()) continue;
      line.value = reader.value();
      line.seen = true;
    }
  }
  const int counted = reader.counted_lines();
  std::string host_dir;
  // A short file is a problem but does not end the check: the lines that were present are still
  // judged below.
  if (counted < kLastHostLineTaken) {
    findings.problem(what, shown(path) + " has " +
                               cli::count_of(counted, "counted line", "counted lines") +
                               " (lines starting with \"#\" are not counted); the door reads " +
                               "lines 4, 5, 11 and 12");
  }
  for (const Line& line : lines) {
    std::string label =
        "host configuration line " + std::to_string(line.counted) + ", " + line.meaning;
    // A line that never came is not reported on its own; the finding about too few counted lines
    // stands for it.
    if (!line.seen) continue;
    // One byte of the room goes to the terminating NUL. With a room of 41, a value of 40
    // characters fits and one of 41 is cut to 40.
    if (line.value.size() >= line.room) {
      findings.problem(label, "\"" + line.value + "\" is cut to " + std::to_string(line.room - 1) +
                                  " characters by the door");
      // For the system directory this leaves before host_dir is set, so a directory the door would
      // cut is not returned and nothing is looked up in it.
      continue;
    }
    if (line.counted == kHostDirectoryLine) {
      host_dir = line.value;
      if (!ends_with_separator(host_dir)) {
        findings.problem(label, host_dir + " does not end with \"/\" or \"\\\": the door puts " +
                                    "INF.SYS straight after it");
        // Clearing the name tells the caller to leave out INF.SYS and the white pages, whose names
        // would be joined to a wrong path.
        host_dir.clear();
        continue;
      }
    }
    findings.ok(label, "\"" + line.value + "\"");
  }
  return host_dir;
}

// INF.SYS as the door reads it, record by record; `languages` is how many catalogues the
// language list names (language 0 included).
void check_user_file(const std::string& host_dir, std::size_t languages, Findings& findings) {
  std::string path = host_dir + format::kUserFileName;
  platform::File file;
  if (!platform::file_open_read(file, path.c_str(), platform::FileMode::kBinary,
                                platform::FileReads::kScattered)) {
    findings.problem("INF.SYS", shown(path) + " cannot be opened");
    return;
  }
  long length = platform::file_length(file);
  // Checked before any record is read, because a remainder means the file cannot be divided into
  // records. At 360 bytes each, 720 bytes are two records, while 725 leave 5 over.
  if (length % kUserRecordSize != 0) {
    findings.problem("INF.SYS", shown(path) + ": " + std::to_string(length) +
                                    " bytes, not a whole number of 360-byte records");
    return;
  }
  // Users whose language the list names no catalogue for get the default one.
  std::map<int, uint64_t> unlisted;
  UserRecordTexts record;
  int64_t records = 0;
  // records is both the index of the next record and the number read so far. It grows only after a
  // successful read, so it ends as the total.
  while (read_user_record(file, records, record)) {
    ++records;
    // Languages count from 0, so three names cover 0, 1 and 2, while 3 and -1 are unlisted. The
    // negative test comes before the cast, which would turn -1 into a huge number.
    if (record.language < 0 || static_cast<std::size_t>(record.language) >= languages) {
      ++unlisted[record.language];
    }
  }
  findings.ok("INF.SYS",
              shown(path) + ": " +
                  cli::count_of(static_cast<uint64_t>(records), "user record", "user records"));
  for (const auto& [language, users] : unlisted) {
    // With no catalogue named there is no default to fall back on, so the note would be untrue.
    // doctor_command reports the missing default as value 5.
    if (languages == 0) break;
    findings.note("INF.SYS", cli::count_of(users, "user record has", "user records have") +
                                 " language " + std::to_string(language) +
                                 ", which the language list names no catalogue for: the door " +
                                 "shows them the default catalogue");
  }
}

// Missing white pages give a note, not a problem, so they do not change the exit status.
void check_white_pages(const std::string& host_dir, Findings& findings) {
  bool all = true;
  for (const char* name : {"wp/VOXA_WP.NDX", "wp/VOXA_WP.DAT"}) {
    // Both files are needed, and the && stops looking after the first one that is missing.
    all = all && platform::file_exists(mapped(host_dir + name).c_str());
  }
  if (all) {
    findings.ok("white pages", shown(host_dir + "wp/") + " holds VOXA_WP.NDX and VOXA_WP.DAT");
  } else {
    findings.note("white pages", shown(host_dir + "wp/") +
                                     " lacks VOXA_WP.NDX or VOXA_WP.DAT: "
                                     "every full display says there is no "
                                     "entry (keldrun-admin whitepages)");
  }
}

// Returns true only when the directory exists and the check finds nothing wrong. doctor_command
// does not use the result, since the findings already carry the outcome.
bool check_databases(const std::string& value, Findings& findings) {
  const char* what = "value 3, database directory";
  if (value.empty() || !ends_with_separator(value)) {
    findings.problem(what, "\"" + value + "\" does not end with \"/\" or \"\\\": the door puts " +
                               "tarvo1.dat straight after it");
    return false;
  }
  std::error_code error;
  // The mapping is applied to the full name of a database file and its parent taken, so the
  // directory tested is the one in which that file would be looked for.
  std::string dir = std::filesystem::path(mapped(value + "tarvo1.dat")).parent_path().string();
  if (!std::filesystem::is_directory(dir, error)) {
    findings.problem(what, shown(value) + " is not a directory; build it with " +
                               "'keldrun-admin build RECORDS " + dir + "' (or 'keldrun-admin " +
                               "update')");
    return false;
  }
  // Reported before the check starts, because the check writes its own lines and this one serves
  // as their heading.
  findings.ok(what, shown(value) + "; checking its databases:");
  check::CheckOptions check_options;
  check_options.dir = dir;
  // Whatever number of faults the check lists, they add a single problem to the doctor's count.
  if (check::check_directory(check_options) != 0) {
    findings.problem("databases",
                     "check found problems (above); rebuild with "
                     "'keldrun-admin build'");
    return false;
  }
  findings.ok("databases", "check found no problems");
  return true;
}

// The configuration as the door reads it: the four values (empty where missing), then the
// catalogue names of the language list.
std::vector<std::string> configuration_values(const std::string& config, Findings& findings) {
  std::vector<std::string> values;
  platform::File file;
  if (platform::file_open_read(file, config.c_str(), platform::FileMode::kText)) {
    ProgramConfigReader reader(file);
    while (reader.next_line()) {
      if (reader.line().cut_short) {
        name_cut_short_line("configuration", config, reader.line(), kConfigLineRoom, findings);
      }
      // Lines whose counted() is 0 are left out, so the position in the list depends only on the
      // lines that count.
      if (reader.counted() != 0) values.emplace_back(reader.value());
    }
  }
  // Padding lets doctor_command index the first four values without testing the size. A file with
  // two values gives empty strings for the third and fourth, and a file that cannot be opened
  // gives four empty ones.
  if (values.size() < static_cast<std::size_t>(kProgramConfigValues)) {
    values.resize(kProgramConfigValues);
  }
  return values;
}

}  // namespace

// Runs the checks in order and goes on after most problems, so that one run shows as much as
// possible. It ends early only when parsing settles the outcome or a relative program path cannot
// be resolved.
int doctor_command(int argc, char** argv) {
  DoctorOptions options;
  cli::CommandLine command_line("doctor", kDescription);
  define_command_line(command_line, options);
  // A status of 0 or more is final and becomes the exit status; a negative one means that the
  // command is to go on.
  if (int status = command_line.parse(argc, argv); status >= 0) return status;

  Findings findings;
  std::string program = options.program;
  std::error_code error;
  if (program.empty() || program[0] != '/') {
    // A relative argument 0 makes the door use the path of its executable file.
    std::filesystem::path real = std::filesystem::canonical(program, error);
    if (error) {
      findings.problem("program", program + ": " + error.message());
      std::printf("doctor: %s\n",
                  cli::count_of(findings.problems(), "problem", "problems").c_str());
      return 1;
    }
    findings.note("program", program + " is relative: the door then takes the path of its " +
                                 "executable file, " + real.string());
    program = real.string();
  }
  // Not a reason to stop: the search for the configuration works on the text of the path and does
  // not need the program itself.
  if (!std::filesystem::is_regular_file(program, error)) {
    findings.problem("program", program +
                                    " is not a file (the board starts the door by this "
                                    "path)");
  } else {
    findings.ok("program", program);
  }

  std::string config = find_configuration(program, findings);
  if (!config.empty()) {
    std::vector<std::string> values = configuration_values(config, findings);
    // Values 1 to 4, then the catalogue list.
    std::string host_config = values[0];
    if (host_config.empty()) {
      findings.problem("value 1, host configuration", "missing");
    } else if (host_config.size() >= static_cast<std::size_t>(kPathRoom)) {
      findings.problem("value 1, host configuration",
                       host_config + " is longer than 79 characters; the door cannot open it");
    } else {
      findings.ok("value 1, host configuration", shown(host_config));
      std::string host_dir = check_host_configuration(host_config, findings);
      if (!host_dir.empty()) {
        // The subtraction cannot go below zero, because configuration_values returns at least
        // kProgramConfigValues entries. What remains is the number of catalogue names: seven
        // entries leave three.
        check_user_file(host_dir, values.size() - kProgramConfigValues, findings);
        check_white_pages(host_dir, findings);
      }
    }
    check_state_directory(values[1], findings);
    int16_t page_size = 0;
    if (!read_page_size(values[3].c_str(), page_size)) {
      findings.problem("value 4, page size", "\"" + values[3] + "\" is not a number from " +
                                                 std::to_string(kPageSizeMin) + " to " +
                                                 std::to_string(kPageSizeMax));
    } else {
      findings.ok("value 4, page size", std::to_string(page_size) + " lines");
    }
    // The padding stops at four entries, so fewer than five means that the language list is
    // absent. The loop below then does not run.
    if (values.size() < 5) {
      findings.problem("value 5, default catalogue", "missing: the door has no catalogue to open");
    }
    for (std::size_t n = 4; n < values.size(); ++n) {
      // Indexes count from 0 and values from 1, and language 0 is the default catalogue. So n = 4
      // is value 5, and n = 5 is value 6 with language 1.
      std::string what = n == 4 ? "value 5, default catalogue"
                                : "value " + std::to_string(n + 1) + ", catalogue of language " +
                                      std::to_string(n - 4);
      check_catalogue(what, values[n], findings);
    }
    check_databases(values[2], findings);
  }
  std::printf("doctor: %s\n",
              findings.problems() == 0
                  ? "no problems"
                  : cli::count_of(findings.problems(), "problem", "problems").c_str());
  return findings.problems() == 0 ? 0 : 1;
}

}  // namespace keldrun::tools
