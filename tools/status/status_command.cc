// SPDX-License-Identifier: MIT
// keldrun-admin status: shows the live and the previous generation of a database directory:
// the report the update that built each one left in it (when built, from which inputs, how
// many records, what changed), or, for a generation `build` made, when its files were
// written and how large they are.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "commands.h"
#include "format/database_table.h"
#include "platform/directory_generation.h"
#include "platform/file_status.h"
#include "platform/regular_file.h"
#include "update/generation_report.h"

namespace keldrun::tools {
namespace {

// Builds one text about a database directory and its previous neighbour and writes it to stdout at
// the end. status_command has define_command_line tie the options to the parser, settles the
// directory name, then calls generation_lines for the live directory and again for the previous
// one if that is a directory. For either, the report saved in the directory comes first, and the
// sizes and times of the database files are the fallback.
constexpr const char* kDescription =
    "Shows the live generation of the database directory DIR and the previous one\n"
    "(DIR.keldrun-previous, the one `keldrun-admin rollback DIR` switches back to): for a\n"
    "generation `update` built, when it was built, its inputs with their sizes and times,\n"
    "its records and cross-references by input, what changed against the generation before\n"
    "it and where the rejects lists went; for one `build` made, when its files were written\n"
    "and their size. Exit status: 0 shown, 1 DIR is not a directory, 2 bad usage.";

struct StatusOptions {
  bool progress = false;
  std::string dir;
};

// Ties the fields to the parser before it runs: options.dir has its value only after parse, so
// `options` must outlive that call.
void define_command_line(cli::CommandLine& line, StatusOptions& options) {
  line.progress_switch(options.progress);
  line.operand("DIR", options.dir, "the live database directory");
}

// The lines that describe the generation in `dir`, indented.
std::string generation_lines(const std::string& dir) {
  std::string report, error;
  std::string text;
  if (platform::read_regular_file(dir + "/" + update::kReportFile, report, error)) {
    // A last line without a line feed is still shown, because its end is then taken to be the
    // report's size. A closing line feed adds no blank line, as the loop stops once start reaches
    // the size.
    std::size_t start = 0;
    while (start < report.size()) {
      std::size_t end = report.find('\n', start);
      if (end == std::string::npos) end = report.size();
      text += "  " + report.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return text;
  }
  uint64_t bytes = 0;
  int64_t written = 0;
  int files = 0;
  for (const format::DatabaseFormat& database : format::kDatabaseFormats) {
    for (const char* name : {database.text_file, database.index_file}) {
      platform::FileStatus status;
      // A file whose status can't be read is passed over, so the count and total cover only the
      // files found.
      if (!platform::file_status(dir + "/" + name, status, error)) continue;
      ++files;
      bytes += status.size;
      // Keeps the newest time of the files. It stays 0 when none is found, so the text below
      // prints it only if files is above 0.
      if (status.modified_seconds > written) written = status.modified_seconds;
    }
  }
  text += "  no update report (built by `keldrun-admin build`)\n";
  if (files > 0) {
    text += "  files written: " + platform::utc_time_text(written) + "; " + std::to_string(files) +
            " database files, " + std::to_string(bytes) + " bytes\n";
  } else {
    text += "  no database files\n";
  }
  return text;
}

}  // namespace

int status_command(int argc, char** argv) {
  StatusOptions options;
  cli::CommandLine command_line("status", kDescription);
  define_command_line(command_line, options);
  // A status of 0 or more ends the command here; a negative one means to go on.
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  // Trailing slashes must go before the suffix is added, or "db/" would name an entry inside the
  // directory instead of its neighbour. "db//" becomes "db", while a lone "/" is kept.
  std::string dir = options.dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (platform::path_kind(dir) != platform::PathKind::kDirectory) {
    std::fprintf(stderr, "keldrun-admin status: %s: not a directory\n", dir.c_str());
    return 1;
  }
  std::string previous = dir + platform::kPreviousSuffix;
  std::string text = dir + ": the live generation\n" + generation_lines(dir);
  // Having no previous generation is no error: the text says so and the exit status is still 0.
  if (platform::path_kind(previous) == platform::PathKind::kDirectory) {
    text += previous + ": the previous generation (rollback switches back to it)\n" +
            generation_lines(previous);
  } else {
    text += previous + ": none (no previous generation to switch back to)\n";
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace keldrun::tools
