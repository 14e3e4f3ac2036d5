// Command-line reading shared by import-uls and import-ised: options, two operands.
#pragma once

#include <string>

namespace keldrun::tools {

struct ImportArguments {
  std::string input;
  std::string output;
  std::string rejects;
  int year = 0;  // 0: this year
  bool progress = true;
  bool help = false;
  double max_malformed_percent = -1;  // below 0: the importer's default
};

// Reads argv (argv[0] is the subcommand). False with `error` set on bad usage.
bool parse_import_arguments(int argc, char** argv, bool takes_year, ImportArguments& arguments,
                            std::string& error);

}  // namespace keldrun::tools
