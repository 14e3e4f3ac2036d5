// Command-line reading of the import subcommands (see import_options.h).
#include "import/import_options.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace keldrun::tools {

bool parse_import_arguments(int argc, char** argv, bool takes_year, ImportArguments& arguments,
                            std::string& error) {
  std::vector<std::string> operands;
  bool options_end = false;
  for (int n = 1; n < argc; ++n) {
    std::string word = argv[n];
    if (options_end || word.empty() || word[0] != '-' || word == "-") {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      options_end = true;
    } else if (word == "--help" || word == "-h") {
      arguments.help = true;
      return true;
    } else if (word == "--no-progress") {
      arguments.progress = false;
    } else if (word == "--rejects" || word.rfind("--rejects=", 0) == 0) {
      if (word == "--rejects") {
        if (n + 1 >= argc) {
          error = "--rejects needs a file name";
          return false;
        }
        arguments.rejects = argv[++n];
      } else {
        arguments.rejects = word.substr(10);
      }
      if (arguments.rejects.empty()) {
        error = "--rejects needs a file name";
        return false;
      }
    } else if (takes_year && (word == "--year" || word.rfind("--year=", 0) == 0)) {
      std::string value;
      if (word == "--year") {
        if (n + 1 >= argc) {
          error = "--year needs a four-digit year";
          return false;
        }
        value = argv[++n];
      } else {
        value = word.substr(7);
      }
      if (value.size() != 4 || value.find_first_not_of("0123456789") != std::string::npos ||
          value[0] == '0') {
        error = "--year needs a four-digit year, not '" + value + "'";
        return false;
      }
      arguments.year = std::stoi(value);
    } else if (word == "--max-malformed" || word.rfind("--max-malformed=", 0) == 0) {
      std::string value;
      if (word == "--max-malformed") {
        if (n + 1 >= argc) {
          error = "--max-malformed needs a percentage";
          return false;
        }
        value = argv[++n];
      } else {
        value = word.substr(16);
      }
      char* end = nullptr;
      double percent = std::strtod(value.c_str(), &end);
      if (value.empty() || end == nullptr || *end != '\0' || !(percent >= 0 && percent <= 100)) {
        error = "--max-malformed needs a percentage from 0 to 100, not '" + value + "'";
        return false;
      }
      arguments.max_malformed_percent = percent;
    } else {
      error = "unknown option '" + word + "'";
      return false;
    }
  }
  if (operands.size() != 2) {
    error = operands.size() < 2 ? "missing operands" : "too many operands";
    return false;
  }
  arguments.input = operands[0];
  arguments.output = operands[1];
  return true;
}

}  // namespace keldrun::tools
