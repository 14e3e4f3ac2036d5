// keldrun-admin import-ised: the Canadian amateur call-sign list to a records file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "import/import_options.h"
#include "import/ised_import.h"

namespace keldrun::tools {
namespace {

const char kUsage[] =
    "usage: keldrun-admin import-ised [OPTIONS] FILE OUT\n"
    "\n"
    "Reads the Canadian amateur call-sign list (amateur_delim.txt, \";\"-delimited with a header\n"
    "line, or the amateur_delim.zip it comes in) and writes OUT, a records file for\n"
    "'keldrun-admin build'. Class codes: A Advanced, H Basic with Honours, B Basic, C club\n"
    "station. Rows that are not kept are counted by reason in the summary.\n"
    "\n"
    "options:\n"
    "  --rejects FILE  list the malformed rows in FILE, as FILE:LINE: what is wrong\n"
    "  --max-malformed PERCENT\n"
    "                  fail, writing nothing, when more than PERCENT of the rows of a file\n"
    "                  are malformed (default 1); an import that keeps no record fails too\n"
    "  --no-progress   no progress bar, also on a terminal\n"
    "  --help          this text\n";

}  // namespace

int import_ised_command(int argc, char** argv) {
  ImportArguments arguments;
  std::string error;
  if (!parse_import_arguments(argc, argv, false, arguments, error)) {
    std::fprintf(stderr, "keldrun-admin import-ised: %s\n\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  IsedImportOptions options;
  options.input = arguments.input;
  options.output = arguments.output;
  options.rejects = arguments.rejects;
  options.progress = arguments.progress;
  if (arguments.max_malformed_percent >= 0) {
    options.max_malformed_percent = arguments.max_malformed_percent;
  }
  IsedImportReport report;
  if (!run_ised_import(options, report, stderr)) return 1;
  std::fputs(ised_summary(report).c_str(), stdout);
  return 0;
}

}  // namespace keldrun::tools
