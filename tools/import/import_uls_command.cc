// keldrun-admin import-uls: the US amateur licence dump to a records file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "import/import_options.h"
#include "import/uls_import.h"
#include "import/zip_archive.h"
#include "platform/process.h"

namespace keldrun::tools {
namespace {

const char kUsage[] =
    "usage: keldrun-admin import-uls [OPTIONS] DIR-OR-ZIP OUT\n"
    "\n"
    "Reads HD.dat, AM.dat and EN.dat of the weekly US amateur licence dump, from the folder it\n"
    "was unpacked into or straight from its zip archive, and writes OUT, a records file for\n"
    "'keldrun-admin build': one record per active amateur call sign, and a cross-reference from\n"
    "each previous call sign that is not active itself. Rows that are not kept are counted by\n"
    "reason in the summary.\n"
    "\n"
    "options:\n"
    "  --rejects FILE  list the malformed rows in FILE, as FILE:LINE: what is wrong\n"
    "  --max-malformed PERCENT\n"
    "                  fail, writing nothing, when more than PERCENT of the rows of a file\n"
    "                  are malformed (default 1); an import that keeps no record fails too\n"
    "  --year YYYY     the year the door shows the dates in (default: this year); dates the door\n"
    "                  would print in another century are left out\n"
    "  --no-progress   no progress bar, also on a terminal\n"
    "  --help          this text\n";

}  // namespace

int import_uls_command(int argc, char** argv) {
  ImportArguments arguments;
  std::string error;
  if (!parse_import_arguments(argc, argv, true, arguments, error)) {
    std::fprintf(stderr, "keldrun-admin import-uls: %s\n\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    if (!zip_support_available()) {
      std::fputs("\nThis build reads no zip archives: unpack the dump and give its folder.\n",
                 stdout);
    }
    return 0;
  }
  UlsImportOptions options;
  options.input = arguments.input;
  options.output = arguments.output;
  options.rejects = arguments.rejects;
  options.current_year = arguments.year != 0 ? arguments.year : platform::current_year();
  options.progress = arguments.progress;
  if (arguments.max_malformed_percent >= 0) {
    options.max_malformed_percent = arguments.max_malformed_percent;
  }
  UlsImportReport report;
  if (!run_uls_import(options, report, stderr)) return 1;
  std::fputs(uls_summary(report).c_str(), stdout);
  return 0;
}

}  // namespace keldrun::tools
