// SPDX-License-Identifier: MIT
// keldrun-admin import-uls: the US amateur licence dump to a records file.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "import/import_options.h"
#include "import/uls_import.h"
#include "import/zip_archive.h"
#include "platform/process.h"

namespace keldrun::tools {
namespace {

// Carries the US import from the command line to the importer. The options shared with the other
// importer come from define_import_command_line(), while --daily and --allow-gaps are added here.
// Once parsed, everything is copied into the importer's options, the import runs with stderr for
// its messages, and the summary goes to stdout. A failed import returns 1 and prints no summary.
constexpr const char* kDescription =
    "Reads HD.dat, AM.dat and EN.dat of the weekly US amateur licence dump, from the folder it\n"
    "was unpacked into or straight from its zip archive, and writes OUT, a records file for\n"
    "'keldrun-admin build': one record per active amateur call sign, and a cross-reference from\n"
    "each previous call sign that is not active itself. Rows that are not kept are counted by\n"
    "reason in the summary.\n"
    "\n"
    "Each --daily file (l_am_mon.zip and the like, or its folder) is laid over the weekly in\n"
    "the order of the creation dates in the files' counts files; one made before the weekly\n"
    "is skipped. Every licence in a daily's HD.dat is taken whole from the daily. Two dailies\n"
    "of one day, a daily without a readable date and a day without its daily after the\n"
    "weekly's fail the import, writing nothing.";

}  // namespace

int import_uls_command(int argc, char** argv) {
  ImportArguments arguments;
  std::string description = kDescription;
  // Said in the help text, because a build without zip support can take only folders, for the
  // weekly and the dailies alike.
  if (!zip_support_available()) {
    description += "\n\nThis build reads no zip archives: unpack the dump and give its folder.";
  }
  cli::CommandLine command_line("import-uls", description);
  std::vector<std::string> dailies;
  bool allow_gaps = false;
  command_line.texts("--daily", dailies, "DAILY",
                     "a daily file (zip or folder) to lay over the weekly (may be given more\n"
                     "than once)");
  command_line.flag("--allow-gaps", allow_gaps,
                    "apply the dailies even when a day's daily is missing, naming the days");
  // `true` adds --year; all options have to be defined before parse() runs.
  define_import_command_line(command_line, arguments, true, "DIR-OR-ZIP");
  // Zero or more is a finished exit status; only a negative one goes on to the import.
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  UlsImportOptions options;
  options.input = arguments.input;
  options.output = arguments.output;
  options.rejects = arguments.rejects;
  // Passed on as typed, since the creation dates and not the command line decide the order.
  options.dailies = dailies;
  options.allow_gaps = allow_gaps;
  // 0 can only mean that --year was not given, as its range starts at 1950; the importer gets a
  // real year either way.
  options.current_year = arguments.year != 0 ? arguments.year : platform::current_year();
  options.progress = arguments.progress;
  // The initial -1 leaves the importer's default in place, while a given 0 is passed on as a
  // limit.
  if (arguments.max_malformed_percent >= 0) {
    options.max_malformed_percent = arguments.max_malformed_percent;
  }
  UlsImportReport report;
  if (!run_uls_import(options, report, stderr)) return 1;
  std::fputs(uls_summary(report).c_str(), stdout);
  return 0;
}

}  // namespace keldrun::tools
