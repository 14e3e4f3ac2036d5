// SPDX-License-Identifier: MIT
// The command line of a keldrun-admin subcommand, defined once: its options and operands are
// bound to the fields of the subcommand's own options struct, and the parsing, the checks of
// every value, the usage errors and the --help text all come from that one definition.
//
// A subcommand defines its line like this, one line an option:
//
//   cli::CommandLine line("build", "Builds the four databases ...");
//   line.number("--block-size", options.block_size, 1, 65535, "N", "bytes per index entry");
//   line.text("--rejects", options.rejects, "FILE", "write bad lines to FILE");
//   line.progress_switch(options.progress);
//   line.operand("RECORDS", options.records, "the records file");
//   if (int status = line.parse(argc, argv); status >= 0) return status;
//
// Every usage error is printed as "keldrun-admin SUBCOMMAND: what is wrong", followed by the
// usage line, and gives exit status 2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace keldrun::tools::cli {

// The exit status of every bad usage.
constexpr int kUsageStatus = 2;

class CommandLine {
 public:
  // `subcommand` is the name after keldrun-admin; `description` the paragraph of its --help
  // (lines separated by "\n").
  CommandLine(std::string subcommand, std::string description);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // "--name VALUE" or "--name=VALUE"; an empty value is refused. `help` may hold "\n".
  void text(const std::string& name, std::string& value, const std::string& value_name,
            const std::string& help);
  // "--name VALUE" that may be given more than once; each value is appended to `values`.
  void texts(const std::string& name, std::vector<std::string>& values,
             const std::string& value_name, const std::string& help);
  // A number of decimal digits with at most one decimal point ("1", "0.5", "12.25") from
  // `low` to `high`.
  void fraction(const std::string& name, double& value, double low, double high,
                const std::string& value_name, const std::string& help);
  // A whole number written in decimal digits, from `low` to `high`. `required` makes a line
  // without the option a usage error.
  void number(const std::string& name, int& value, long long low, long long high,
              const std::string& value_name, const std::string& help, bool required = false);
  void number(const std::string& name, uint32_t& value, long long low, long long high,
              const std::string& value_name, const std::string& help, bool required = false);
  void number(const std::string& name, long long& value, long long low, long long high,
              const std::string& value_name, const std::string& help, bool required = false);
  // "--name": sets `value` to true.
  void flag(const std::string& name, bool& value, const std::string& help);
  // The progress switch every subcommand takes: `progress` ends up true only when standard
  // error is a terminal and --no-progress was not given.
  void progress_switch(bool& progress);
  // The next operand, in the order they are defined; every operand must be given.
  void operand(const std::string& name, std::string& value, const std::string& help);

  // Reads argv (argv[0] is the subcommand's name). Returns -1 when the subcommand should go
  // on; otherwise the exit status to end with: 0 after printing --help, 2 after a usage error.
  int parse(int argc, char** argv);

  // After parse(): whether the option `name` was on the command line.
  bool given(const std::string& name) const;

  // Prints "keldrun-admin SUBCOMMAND: message" and the usage line on standard error and
  // returns 2, for usage errors the subcommand finds itself (two operands naming one file).
  int usage_error(const std::string& message) const;

  // The --help text and its first line.
  std::string help_text() const;
  std::string usage_line() const;

 private:
  struct Entry;
  void add_number(const std::string& name, long long low, long long high,
                  const std::string& value_name, const std::string& help, bool required,
                  void (*store)(void* target, long long value), void* target);
  Entry& add_entry(const std::string& name, const std::string& value_name, const std::string& help,
                   bool required, bool operand);

  std::string subcommand_;
  std::string description_;
  std::unique_ptr<CLI::App> app_;
  std::vector<std::unique_ptr<Entry>> entries_;
  bool* progress_ = nullptr;
  bool no_progress_ = false;
};

// Reads digits with at most one decimal point, at least one digit before or after it, from
// `low` to `high`. False for anything else (signs, exponents, "inf", out of range).
bool parse_fraction(const std::string& text, double low, double high, double& value);

// Reads a whole number in decimal digits (a leading "-" only when `low` is negative) from
// `low` to `high`. False for anything else: empty text, other characters, out of range.
bool parse_decimal(const std::string& text, long long low, long long high, long long& value);

}  // namespace keldrun::tools::cli
