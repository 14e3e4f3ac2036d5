// SPDX-License-Identifier: MIT
// keldrun-admin import-ised: the Canadian amateur call-sign list to a records file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "import/import_options.h"
#include "import/ised_import.h"

namespace keldrun::tools {
namespace {

// Carries the Canadian import from the command line to the importer: the parsed arguments are
// copied into its options, the import runs with stderr for its messages, and the summary goes to
// stdout. The command returns 1 when the import fails.
constexpr const char* kDescription =
    "Reads the Canadian amateur call-sign list (amateur_delim.txt, \";\"-delimited with a header\n"
    "line, or the amateur_delim.zip it comes in) and writes OUT, a records file for\n"
    "'keldrun-admin build'. Class codes: A Advanced, H Basic with Honours, B Basic, C club\n"
    "station. Rows that are not kept are counted by reason in the summary.";

}  // namespace

int import_ised_command(int argc, char** argv) {
  ImportArguments arguments;
  cli::CommandLine command_line("import-ised", kDescription);
  define_import_command_line(command_line, arguments, false, "FILE");
  // A negative status means carry on; zero or more ends the command with that status.
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  IsedImportOptions options;
  options.input = arguments.input;
  options.output = arguments.output;
  options.rejects = arguments.rejects;
  options.progress = arguments.progress;
  // Below 0 the option was not given and the importer's own default stays; 0 is a real limit that
  // tolerates no malformed row.
  if (arguments.max_malformed_percent >= 0) {
    options.max_malformed_percent = arguments.max_malformed_percent;
  }
  IsedImportReport report;
  if (!run_ised_import(options, report, stderr)) return 1;
  std::fputs(ised_summary(report).c_str(), stdout);
  return 0;
}

}  // namespace keldrun::tools
