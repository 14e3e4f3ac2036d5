// SPDX-License-Identifier: MIT
// Parsing and help of a subcommand's command line (see command_line.h), on CLI11.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/terminal.h"

namespace keldrun::tools::cli {

// Each defining method records an entry, from which the usage line and help are written, and
// registers a CLI11 option that checks a value and stores it in the caller's variable. parse()
// lets the library run those callbacks, then turns its exceptions, the words left over and the
// missing required entries into messages of its own. All definitions must therefore come before
// parse(), and the bound variables must still exist when it runs. The order of definition is the
// order in the usage line and in the search for missing entries.
struct CommandLine::Entry {
  std::string name;
  std::string value_name;
  std::string help;
  bool required = false;
  bool operand = false;
  CLI::Option* option = nullptr;
};

namespace {

constexpr std::size_t kHelpColumn = 18;

std::string in_quotes(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

bool parse_decimal(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty()) return false;
  // A minus sign is skipped only when negative values are allowed; otherwise the digit loop
  // refuses it. A lone "-" leaves no digits and fails on the next line.
  std::size_t digits_from = text[0] == '-' && low < 0 ? 1 : 0;
  if (digits_from == text.size()) return false;
  for (std::size_t i = digits_from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  long long parsed = 0;
  // Too many digits for a long long come back as an error rather than a wrapped number. `value` is
  // written only after every test has passed.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool parse_fraction(const std::string& text, double low, double high, double& value) {
  std::size_t digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  // ".5" and "5." pass; "." has no digit and "1.2.3" has two points.
  if (digits == 0 || points > 1) return false;
  double parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (!(parsed >= low && parsed <= high)) return false;
  value = parsed;
  return true;
}

// The app is built from the members, not the parameters, which have been moved from by then. This
// relies on both strings being declared before app_ in the class.
CommandLine::CommandLine(std::string subcommand, std::string description)
    : subcommand_(std::move(subcommand)),
      description_(std::move(description)),
      app_(std::make_unique<CLI::App>(description_, "keldrun-admin " + subcommand_)) {
  // Unknown words are collected and named here rather than by the library's own message.
  app_->allow_extras();
  // The library signals this flag with an exception, which parse() answers with help_text()
  // instead of the library's own help.
  app_->set_help_flag("-h,--help", "this text");
}

// Defined here because the unique_ptr members need the complete CLI::App and Entry to delete them,
// and the header only declares those.
CommandLine::~CommandLine() = default;

CommandLine::Entry& CommandLine::add_entry(const std::string& name, const std::string& value_name,
                                           const std::string& help, bool required, bool operand) {
  // Held by pointer so that the returned reference stays good when entries_ grows. The caller must
  // set `option`, which parse() and given() follow without a null test.
  auto entry = std::make_unique<Entry>();
  entry->name = name;
  entry->value_name = value_name;
  entry->help = help;
  entry->required = required;
  entry->operand = operand;
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void CommandLine::text(const std::string& name, std::string& value, const std::string& value_name,
                       const std::string& help) {
  Entry& entry = add_entry(name, value_name, help, false, false);
  entry.option = app_->add_option_function<std::string>(
      name,
      [&value, name](const std::string& given) {
        // Catches an empty word given as the value. The exception leaves the library's parse as a
        // ParseError and becomes a usage error.
        if (given.empty()) throw CLI::ValidationError(name, "needs a value");
        value = given;
      },
      help);
  // A repeated option is no error; its last value counts.
  entry.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::texts(const std::string& name, std::vector<std::string>& values,
                        const std::string& value_name, const std::string& help) {
  Entry& entry = add_entry(name, value_name, help, false, false);
  entry.option = app_->add_option_function<std::vector<std::string>>(
      name,
      [&values, name](const std::vector<std::string>& given) {
        for (const std::string& one : given) {
          if (one.empty()) throw CLI::ValidationError(name, "needs a value");
          values.push_back(one);
        }
      },
      help);
  // One value for each occurrence. A vector option would otherwise go on taking the words after
  // it, and in "--name a RECORDS" the operand would be swallowed.
  entry.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->expected(1)
      ->allow_extra_args(false);
}

void CommandLine::fraction(const std::string& name, double& value, double low, double high,
                           const std::string& value_name, const std::string& help) {
  Entry& entry = add_entry(name, value_name, help, false, false);
  entry.option = app_->add_option_function<std::string>(
      name,
      [&value, name, low, high](const std::string& given) {
        // On failure `value` keeps what it had, since parse_fraction() writes it only on success.
        if (!parse_fraction(given, low, high, value)) {
          char range[64];
          std::snprintf(range, sizeof range, "%g to %g", low, high);
          throw CLI::ValidationError(
              name, std::string("needs a number from ") + range + ", not " + in_quotes(given));
        }
      },
      help);
  entry.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// One body serves the three number() overloads: `store` knows the real type behind `target`, so
// the two must always be passed as a matching pair.
void CommandLine::add_number(const std::string& name, long long low, long long high,
                             const std::string& value_name, const std::string& help, bool required,
                             void (*store)(void*, long long), void* target) {
  Entry& entry = add_entry(name, value_name, help, required, false);
  entry.option = app_->add_option_function<std::string>(
      name,
      [=](const std::string& given) {
        long long parsed = 0;
        if (!parse_decimal(given, low, high, parsed)) {
          throw CLI::ValidationError(name, "needs a whole number from " + std::to_string(low) +
                                               " to " + std::to_string(high) + ", not " +
                                               in_quotes(given));
        }
        store(target, parsed);
      },
      help);
  entry.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The parsed number is narrowed without another test, so `low` and `high` must lie within the
// range of int.
void CommandLine::number(const std::string& name, int& value, long long low, long long high,
                         const std::string& value_name, const std::string& help, bool required) {
  add_number(
      name, low, high, value_name, help, required,
      [](void* target, long long parsed) { *static_cast<int*>(target) = int(parsed); }, &value);
}

// Here the bounds must lie within 0 to 4294967295, or the conversion would wrap.
void CommandLine::number(const std::string& name, uint32_t& value, long long low, long long high,
                         const std::string& value_name, const std::string& help, bool required) {
  add_number(
      name, low, high, value_name, help, required,
      [](void* target, long long parsed) { *static_cast<uint32_t*>(target) = uint32_t(parsed); },
      &value);
}

void CommandLine::number(const std::string& name, long long& value, long long low, long long high,
                         const std::string& value_name, const std::string& help, bool required) {
  add_number(
      name, low, high, value_name, help, required,
      [](void* target, long long parsed) { *static_cast<long long*>(target) = parsed; }, &value);
}

void CommandLine::flag(const std::string& name, bool& value, const std::string& help) {
  Entry& entry = add_entry(name, "", help, false, false);
  entry.option = app_->add_flag(name, value, help);
  entry.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::progress_switch(bool& progress) {
  // Only the address is kept for now; parse() writes through it as its last step, so a run that
  // ends in help or an error leaves `progress` as it was.
  progress_ = &progress;
  flag("--no-progress", no_progress_,
       "no progress bar (there is none either when standard error is not a terminal)");
}

void CommandLine::operand(const std::string& name, std::string& value, const std::string& help) {
  // Marked required in the entry, not in the library, so that parse() words the error for a
  // missing operand.
  Entry& entry = add_entry(name, "", help, true, true);
  entry.option = app_->add_option(name, value, help);
}

// Options come first and operands last, whatever the order of definition. The example in the
// header gives "usage: keldrun-admin build [--block-size N] [--rejects FILE] [--no-progress]
// RECORDS".
std::string CommandLine::usage_line() const {
  std::string line = "usage: keldrun-admin " + subcommand_;
  for (const auto& entry : entries_) {
    if (entry->operand) continue;
    std::string word = entry->name;
    if (!entry->value_name.empty()) word += " " + entry->value_name;
    line += entry->required ? " " + word : " [" + word + "]";
  }
  for (const auto& entry : entries_) {
    if (entry->operand) line += " " + entry->name;
  }
  return line + "\n";
}

std::string CommandLine::help_text() const {
  std::string text = usage_line();
  if (!description_.empty()) text += "\n" + description_ + "\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& entry : entries_) {
    // Operands, and options without help, appear in the usage line alone.
    if (entry->operand || entry->help.empty()) continue;
    std::string left = entry->name;
    if (!entry->value_name.empty()) left += " " + entry->value_name;
    rows.emplace_back(left, entry->help);
  }
  rows.emplace_back("--help", "this text");
  std::size_t column = kHelpColumn;
  // The 4 is two spaces of indent and at least two before the help. "--block-size N" has 14
  // characters and just fits the minimum of 18; a longer one moves the column for all rows.
  for (const auto& row : rows) column = std::max(column, row.first.size() + 4);
  text += "\n";
  for (const auto& [left, help] : rows) {
    std::string line = "  " + left;
    line.resize(column, ' ');
    std::size_t start = 0;
    // Each further line of a help text starts with blanks up to the column, so it aligns under the
    // first.
    while (true) {
      std::size_t end = help.find('\n', start);
      text += line + help.substr(start, end == std::string::npos ? end : end - start) + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
      line.assign(column, ' ');
    }
  }
  return text;
}

bool CommandLine::given(const std::string& name) const {
  for (const auto& entry : entries_) {
    // The name must be spelled as it was defined, dashes included; an unknown one counts as not
    // given.
    if (entry->name == name) return entry->option->count() > 0;
  }
  return false;
}

int CommandLine::usage_error(const std::string& message) const {
  std::fprintf(stderr, "keldrun-admin %s: %s\n%s", subcommand_.c_str(), message.c_str(),
               usage_line().c_str());
  return kUsageStatus;
}

int CommandLine::parse(int argc, char** argv) {
  // "--name=" gives an option an empty value, which none takes; the library would read the
  // next word as the value instead.
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
    std::string word = argv[i];
    if (word.size() > 3 && word.rfind("--", 0) == 0 && word.back() == '=') {
      return usage_error(word.substr(0, word.size() - 1) + ": needs a value");
    }
  }
  try {
    // The bound variables are written during this call, so they may have changed even when a usage
    // error follows.
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The handlers for help and for a mismatch must stand before the one for ParseError, their
    // base class, which would catch both.
    std::fputs(help_text().c_str(), stdout);
    return 0;
  } catch (const CLI::ArgumentMismatch& error) {
    // The library names the option first; say plainly that its value is missing.
    std::string message = error.what();
    for (const auto& entry : entries_) {
      // The colon is part of the match, so an option "--block" does not claim a message about
      // "--block-size".
      if (!entry->operand && message.rfind(entry->name + ":", 0) == 0) {
        return usage_error(entry->name + ": needs a value" +
                           (entry->value_name.empty() ? "" : " (" + entry->value_name + ")"));
      }
    }
    return usage_error(message);
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  // Words left over: unknown options first, then operands beyond the last one defined.
  std::vector<std::string> left_over = app_->remaining();
  bool options_ended = false;
  for (const std::string& word : left_over) {
    if (word == "--") {
      options_ended = true;
    } else if (!options_ended && word.size() > 1 && word[0] == '-') {
      // Only the part before "=" is named: "--colour=red" is reported as '--colour'. A lone "-" is
      // not taken for an option and falls to the operand test below.
      return usage_error("unknown option " + in_quotes(word.substr(0, word.find('='))));
    }
  }
  for (const std::string& word : left_over) {
    if (word != "--") return usage_error("unexpected operand " + in_quotes(word));
  }
  // Comes after the leftover words, so a misspelt required option is reported as unknown rather
  // than as missing.
  for (const auto& entry : entries_) {
    if (entry->required && entry->option->count() == 0) {
      return usage_error(entry->operand
                             ? "missing operand " + entry->name
                             : "missing option " + entry->name + " " + entry->value_name);
    }
  }
  if (progress_ != nullptr) *progress_ = !no_progress_ && platform::standard_error_is_terminal();
  return -1;
}

}  // namespace keldrun::tools::cli
