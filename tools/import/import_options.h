// SPDX-License-Identifier: MIT
// The command line shared by import-uls and import-ised: options and two operands.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace keldrun::tools {

// The values of an importer's command line.
struct ImportArguments {
  std::string rejects;
  int year = 0;                       // 0: this year
  double max_malformed_percent = -1;  // below 0: the importer's default
  bool progress = false;
  std::string input;
  std::string output;
};

// Defines the importer's options on `line`; `takes_year` adds --year, and `input_name`
// names the first operand.
void define_import_command_line(cli::CommandLine& line, ImportArguments& arguments, bool takes_year,
                                const std::string& input_name);

}  // namespace keldrun::tools
