// SPDX-License-Identifier: MIT
// keldrun-admin whitepages: the host's white-pages files "wp/VOXA_WP.NDX" (entries of the call
// sign and a little-endian record number, sorted by the key's unsigned bytes) and
// "wp/VOXA_WP.DAT" (records of call sign and line text), laid out as
// format/white_pages_layout.h describes, from lines "CALL|text".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/plural.h"
#include "cli/printable_text.h"
#include "commands.h"
#include "format/byte_coding.h"
#include "format/white_pages_layout.h"
#include "platform/directories.h"
#include "platform/directory_generation.h"
#include "platform/path_map.h"
#include "platform/regular_file.h"
#include "platform/staged_file.h"
#include "records/call_sign.h"

namespace keldrun::tools {

namespace {

constexpr std::size_t kErrorsShown = 100;

// The layout names the files as the door opens them ("\wp", "\VOXA_WP.NDX"): the names in
// this file system are what follows the backslash.
const char* file_system_name(const char* door_name) {
  return door_name + 1;
}

constexpr const char* kDescription =
    "Builds HOSTDIR/wp/VOXA_WP.NDX and HOSTDIR/wp/VOXA_WP.DAT from INPUT: one line a call\n"
    "sign, \"CALL|text\" (LF or CR LF ends); CALL a call sign such as W1AW, text at most\n"
    "161 characters. HOSTDIR and HOSTDIR/wp are created when missing. Any bad line stops the\n"
    "build and nothing is written.";

// The values of whitepages' command line.
struct WhitePagesOptions {
  bool progress = false;
  std::string input;
  std::string host_dir;
};

void define_command_line(cli::CommandLine& line, WhitePagesOptions& options) {
  line.progress_switch(options.progress);
  line.operand("INPUT", options.input, "the CALL|text lines");
  line.operand("HOSTDIR", options.host_dir, "the host's system directory");
}

struct Entry {
  std::string call;  // compact, upper case
  std::string text;
  std::size_t line_number;
};

// Checks one line; on success fills `entry`, else returns the reason.
std::string parse_line(const std::string& line, Entry& entry) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) {
      char text[64];
      std::snprintf(text, sizeof text, "%s at column %zu",
                    c == 0      ? "NUL byte"
                    : c == '\r' ? "CR byte inside the line"
                                : "control byte",
                    i + 1);
      return text;
    }
  }
  std::size_t bar = line.find('|');
  if (bar == std::string::npos) return "no \"|\" between call sign and text";
  std::string call = line.substr(0, bar);
  char layout[records::kCallSignLength];
  if (!records::parse_call_sign(call, layout)) return "\"" + call + "\" is not a call sign";
  entry.call = records::written_call_sign(layout);
  entry.text = line.substr(bar + 1);
  if (entry.text.size() > format::kWhitePagesLongestText) {
    return "text longer than " + std::to_string(format::kWhitePagesLongestText) + " characters (" +
           std::to_string(entry.text.size()) + ")";
  }
  return "";
}

// HOSTDIR/wp, or an existing directory of that name in another case (the door matches names
// without regard to case); HOSTDIR and HOSTDIR/wp are created when missing.
bool white_pages_directory(const std::string& host_dir, std::string& dir, std::string& error) {
  if (!platform::make_directories(host_dir, error)) return false;
  dir = host_dir + "/" + file_system_name(format::kWhitePagesDirectory);
  char matched[platform::kMappedPathRoom];
  if (dir.size() < sizeof matched) {
    std::memcpy(matched, dir.c_str(), dir.size() + 1);
    platform::match_path_case(matched, sizeof matched);
    dir = matched;
  }
  switch (platform::path_kind(dir)) {
    case platform::PathKind::kDirectory:
      return true;
    case platform::PathKind::kOther:
      error = dir + ": not a directory";
      return false;
    case platform::PathKind::kMissing:
      break;
  }
  return platform::make_directory(dir, error);
}

}  // namespace

int whitepages_command(int argc, char** argv) {
  WhitePagesOptions options;
  cli::CommandLine command_line("whitepages", kDescription);
  define_command_line(command_line, options);
  if (int status = command_line.parse(argc, argv); status >= 0) return status;
  const std::string& input_path = options.input;
  std::string host_dir = options.host_dir;
  while (host_dir.size() > 1 && host_dir.back() == '/') host_dir.pop_back();

  // The input is opened as the door's files are: without blocking, and only when it is a
  // regular file, so that a FIFO or a device given for it is refused at once.
  std::string input_bytes, open_error;
  if (!platform::read_regular_file(input_path, input_bytes, open_error)) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s: cannot open: %s\n", input_path.c_str(),
                 open_error.c_str());
    return 1;
  }
  std::istringstream in(input_bytes);
  std::vector<Entry> entries;
  std::map<std::string, std::size_t> first_line;
  std::size_t bad = 0;
  std::string line;
  std::size_t line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Entry entry;
    std::string reason = parse_line(line, entry);
    if (reason.empty()) {
      auto [place, fresh] = first_line.emplace(entry.call, line_number);
      if (!fresh)
        reason = "call sign " + entry.call + " already on line " + std::to_string(place->second);
    }
    if (!reason.empty()) {
      if (bad++ < kErrorsShown) {
        std::fprintf(stderr, "%s:%zu: %s\n", input_path.c_str(), line_number,
                     cli::printable_text(reason).c_str());
      }
      continue;
    }
    entry.line_number = line_number;
    entries.push_back(std::move(entry));
  }
  if (in.bad()) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s: cannot read\n", input_path.c_str());
    return 1;
  }
  if (bad > 0) {
    if (bad > kErrorsShown) {
      std::fprintf(stderr, "%s: ... and %s more\n", input_path.c_str(),
                   cli::count_of(bad - kErrorsShown, "bad line", "bad lines").c_str());
    }
    std::fprintf(stderr, "keldrun-admin whitepages: %s in %s; nothing written\n",
                 cli::count_of(bad, "bad line", "bad lines").c_str(), input_path.c_str());
    return 1;
  }

  std::string dir, error;
  if (!white_pages_directory(host_dir, dir, error)) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s\n", error.c_str());
    return 1;
  }
  // Records in input order; the index, sorted by key, points into them.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(
        entries[a].call.begin(), entries[a].call.end(), entries[b].call.begin(),
        entries[b].call.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  });
  platform::StagedFile index_file, record_file;
  bool ok = index_file.open(dir, file_system_name(format::kWhitePagesIndexName), error) &&
            record_file.open(dir, file_system_name(format::kWhitePagesRecordsName), error);
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    unsigned char record[format::kWhitePagesRecordSize] = {};
    std::memcpy(record, entries[i].call.data(),
                std::min(entries[i].call.size(), format::kWhitePagesCallSignWidth - 1));
    std::memcpy(record + format::kWhitePagesTextAt, entries[i].text.data(),
                std::min(entries[i].text.size(), format::kWhitePagesTextWidth - 1));
    ok = record_file.write(record, sizeof record, error);
  }
  for (std::size_t i = 0; ok && i < order.size(); ++i) {
    unsigned char entry[format::kWhitePagesEntrySize] = {};
    const std::string& call = entries[order[i]].call;
    std::memcpy(entry, call.data(), std::min(call.size(), format::kWhitePagesKeyWidth - 1));
    format::put_i32(entry + format::kWhitePagesRecordNumberAt, static_cast<int32_t>(order[i]));
    ok = index_file.write(entry, sizeof entry, error);
  }
  // The record file goes into place first: an old index over new records shows message 37
  // at worst, since the door checks that a record's call sign is the key.
  if (ok) ok = platform::commit_all({&record_file, &index_file}, dir, error);
  if (!ok) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s: %s\n", dir.c_str(),
              cli::count_of(entries.size(), "white-pages entry", "white-pages entries").c_str());
  return 0;
}

}  // namespace keldrun::tools
