// SPDX-License-Identifier: MIT
// The importers' command line (see import_options.h).
#include "import/import_options.h"

namespace keldrun::tools {

// Ties the importers' shared options and operands to the fields of `arguments`, which parsing then
// fills in, so the struct has to live until the line is parsed. Callers add options of their own
// on the same line before they parse it.
void define_import_command_line(cli::CommandLine& line, ImportArguments& arguments, bool takes_year,
                                const std::string& input_name) {
  line.text("--rejects", arguments.rejects, "FILE",
            "list the malformed rows in FILE, as FILE:LINE: what is wrong");
  // The range starts at 0, so the initial -1 keeps meaning "not given".
  line.fraction("--max-malformed", arguments.max_malformed_percent, 0, 100, "PERCENT",
                "fail, writing nothing, when more than PERCENT of the rows of a file\n"
                "are malformed (default 1); an import that keeps no record fails too");
  if (takes_year) {
    line.number("--year", arguments.year, 1950, 2090, "YYYY",
                "the year the door shows the dates in (default: this year); dates the\n"
                "door would print in another century are left out");
  }
  line.progress_switch(arguments.progress);
  // Operands go by position: the input comes first, then OUT.
  line.operand(input_name, arguments.input, "what to read");
  line.operand("OUT", arguments.output, "the records file to write");
}

}  // namespace keldrun::tools
