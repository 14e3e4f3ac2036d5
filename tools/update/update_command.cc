// keldrun-admin update: the weekly job in one command. Imports the dumps, builds a new
// generation of the directory from them and the records files given, checks it, and switches
// to it, all under the directory's build lock; a failed step leaves the live generation as
// it was, names the step and exits non-zero.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "build/build_options.h"
#include "commands.h"
#include "import/ised_import.h"
#include "import/uls_import.h"
#include "platform/directory_generation.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "records/staged_file.h"
#include "update/update_options.h"

namespace keldrun::tools {
namespace {

using update::UpdateOptions;

constexpr const char kLabel[] = "keldrun-admin update";
constexpr const char kWorkSuffix[] = ".keldrun-update";

const char kUsage[] =
    "usage: keldrun-admin update [--uls DUMP] [--ised FILE] [--records FILE]... [--wait]\n"
    "                            [--max-malformed PERCENT] [--year YEAR] [--block-size N]\n"
    "                            [--allow-empty] DIR\n"
    "\n"
    "Imports the US dump DUMP (folder or zip) and the Canadian list FILE, adds each records\n"
    "file as it is, builds a new generation of the database directory DIR from all of them,\n"
    "checks it with `check`, and makes it live in one step; the generation it replaces is\n"
    "kept as DIR.keldrun-previous (`keldrun-admin rollback DIR` switches back). When a step\n"
    "fails, DIR is left as it was: the message names the step and the exit status is 1 (75\n"
    "when another build of DIR is running; --wait waits for it). --max-malformed, --year,\n"
    "--block-size and --allow-empty are passed to the importers and the builder.\n";

int usage_error(const char* message, const std::string& detail = "") {
  std::fprintf(stderr, "%s: %s%s\n%s", kLabel, message, detail.c_str(), kUsage);
  return 2;
}

int step_failed(const char* step, const std::string& dir) {
  std::fprintf(stderr, "%s: step \"%s\" failed; %s is unchanged\n", kLabel, step, dir.c_str());
  return 1;
}

// Reads the value of option `name` at argv[i] ("--name VALUE" or "--name=VALUE"). False when
// argv[i] is not that option; `missing` is set when it has no value.
bool option_value(int argc, char** argv, int& i, const char* name, std::string& value,
                  bool& missing) {
  std::string arg = argv[i];
  std::string with_equals = std::string(name) + "=";
  if (arg == name) {
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    value = argv[++i];
    return true;
  }
  if (arg.rfind(with_equals, 0) == 0) {
    value = arg.substr(with_equals.size());
    return true;
  }
  return false;
}

// Appends the file `path` to `out`, with a line end after a last line that lacks one.
bool append_records(const std::string& path, records::StagedFile& out, std::string& error) {
  std::string bytes;
  if (!platform::read_regular_file(path, bytes, error)) {
    error = path + ": cannot open: " + error;
    return false;
  }
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return out.write(bytes.data(), bytes.size(), error);
}

int run_update(const UpdateOptions& options) {
  const std::string& dir = options.dir;
  std::string error;
  if (options.uls.empty() && options.ised.empty() && options.records.empty()) {
    return usage_error("nothing to update from: give --uls, --ised or --records");
  }
  if (platform::path_kind(dir) == platform::PathKind::kOther) {
    std::fprintf(stderr, "%s: %s: not a directory\n", kLabel, dir.c_str());
    return 1;
  }
  platform::DirectoryLock lock;
  platform::DirectoryLock::Result locked = lock.lock(dir, options.wait, error);
  if (locked != platform::DirectoryLock::Result::kLocked) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return locked == platform::DirectoryLock::Result::kBusy ? build::kDirectoryBusyStatus : 1;
  }
  // Leftovers of a killed update or build, removed under the lock.
  const std::string work = dir + kWorkSuffix;
  const std::string staging = dir + platform::kStagingSuffix;
  if (!platform::remove_generation(work, error) || !platform::remove_generation(staging, error) ||
      !platform::make_directory(work, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    return step_failed("prepare", dir);
  }
  auto clean_up = [&] {
    std::string ignored;
    platform::remove_generation(staging, ignored);
    platform::remove_generation(work, ignored);
  };
  int year = options.year != 0 ? options.year : platform::current_year();
  std::vector<std::string> parts;
  if (!options.uls.empty()) {
    UlsImportOptions uls;
    uls.input = options.uls;
    uls.output = work + "/uls.txt";
    uls.current_year = year;
    if (options.max_malformed_percent >= 0)
      uls.max_malformed_percent = options.max_malformed_percent;
    UlsImportReport report;
    if (!run_uls_import(uls, report, stderr)) {
      clean_up();
      return step_failed("import-uls", dir);
    }
    std::fputs(uls_summary(report).c_str(), stdout);
    parts.push_back(uls.output);
  }
  if (!options.ised.empty()) {
    IsedImportOptions ised;
    ised.input = options.ised;
    ised.output = work + "/ised.txt";
    if (options.max_malformed_percent >= 0) {
      ised.max_malformed_percent = options.max_malformed_percent;
    }
    IsedImportReport report;
    if (!run_ised_import(ised, report, stderr)) {
      clean_up();
      return step_failed("import-ised", dir);
    }
    std::fputs(ised_summary(report).c_str(), stdout);
    parts.push_back(ised.output);
  }
  parts.insert(parts.end(), options.records.begin(), options.records.end());
  {
    records::StagedFile joined;
    bool ok = joined.open(work, "records.txt", error);
    for (const std::string& part : parts) ok = ok && append_records(part, joined, error);
    ok = ok && joined.finish(error) && joined.commit(error);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
      clean_up();
      return step_failed("join", dir);
    }
  }
  build::BuildOptions build_options;
  build_options.records_path = work + "/records.txt";
  build_options.dir = dir;
  build_options.block_size = options.block_size;
  build_options.allow_empty = options.allow_empty;
  if (build::build_staging(build_options, kLabel) != 0) {
    clean_up();
    return step_failed("build", dir);
  }
  std::string check_name = "check";
  std::string check_dir = staging;
  char* check_argv[] = {check_name.data(), check_dir.data(), nullptr};
  if (check_command(2, check_argv) != 0) {
    clean_up();
    return step_failed("check", dir);
  }
  std::fflush(stdout);
  if (!platform::switch_to_staging(dir, error)) {
    std::fprintf(stderr, "%s: %s\n", kLabel, error.c_str());
    clean_up();
    return step_failed("switch", dir);
  }
  clean_up();
  std::printf("%s: the new generation is live; the one it replaced is %s%s\n", dir.c_str(),
              dir.c_str(), platform::kPreviousSuffix);
  return 0;
}

}  // namespace

int update_command(int argc, char** argv) {
  UpdateOptions options;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool missing = false;
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--wait") {
      options.wait = true;
    } else if (arg == "--allow-empty") {
      options.allow_empty = true;
    } else if (option_value(argc, argv, i, "--uls", value, missing)) {
      if (missing || value.empty()) return usage_error("--uls needs a dump");
      options.uls = value;
    } else if (option_value(argc, argv, i, "--ised", value, missing)) {
      if (missing || value.empty()) return usage_error("--ised needs a file");
      options.ised = value;
    } else if (option_value(argc, argv, i, "--records", value, missing)) {
      if (missing || value.empty()) return usage_error("--records needs a file");
      options.records.push_back(value);
    } else if (option_value(argc, argv, i, "--max-malformed", value, missing)) {
      char* end = nullptr;
      double percent = missing ? -1 : std::strtod(value.c_str(), &end);
      if (missing || value.empty() || *end != '\0' || !(percent >= 0 && percent <= 100)) {
        return usage_error("--max-malformed needs a percentage from 0 to 100");
      }
      options.max_malformed_percent = percent;
    } else if (option_value(argc, argv, i, "--year", value, missing)) {
      if (missing || value.size() != 4 ||
          value.find_first_not_of("0123456789") != std::string::npos || value[0] == '0') {
        return usage_error("--year needs a four-digit year");
      }
      options.year = std::atoi(value.c_str());
    } else if (option_value(argc, argv, i, "--block-size", value, missing)) {
      char* end = nullptr;
      errno = 0;
      unsigned long size = missing ? 0 : std::strtoul(value.c_str(), &end, 10);
      if (missing || value.empty() || value[0] == '-' || errno != 0 || *end != '\0' || size == 0 ||
          size > 65535) {
        return usage_error("block size must be 1 to 65535");
      }
      options.block_size = static_cast<uint32_t>(size);
    } else {
      return usage_error("unknown option ", arg);
    }
  }
  if (operands.size() != 1) return usage_error("expected DIR");
  options.dir = operands[0];
  while (options.dir.size() > 1 && options.dir.back() == '/') options.dir.pop_back();
  return run_update(options);
}

}  // namespace keldrun::tools
