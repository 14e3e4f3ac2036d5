// keldrun-admin whitepages: the host's white-pages files "wp/VOXA_WP.NDX" (11-byte entries: the
// call sign NUL-terminated in 7 bytes and a 32-bit little-endian record number, sorted by the
// key's unsigned bytes) and "wp/VOXA_WP.DAT" (194-byte records: 32 bytes of call sign text and
// 162 bytes of line text, each NUL-terminated) from lines "CALL|text".
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/plural.h"
#include "commands.h"
#include "records/call_sign.h"
#include "records/staged_file.h"

namespace keldrun::tools {

namespace {

constexpr std::size_t kEntrySize = 11;
constexpr std::size_t kKeyRoom = 7;
constexpr std::size_t kRecordSize = 194;
constexpr std::size_t kCallRoom = 32;
constexpr std::size_t kTextRoom = 162;
constexpr std::size_t kLongestText = kTextRoom - 1;
constexpr std::size_t kErrorsShown = 100;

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
  entry.call = records::compact_call_sign(layout);
  entry.text = line.substr(bar + 1);
  if (entry.text.size() > kLongestText) {
    return "text longer than " + std::to_string(kLongestText) + " characters (" +
           std::to_string(entry.text.size()) + ")";
  }
  return "";
}

// Creates `path` and any missing parents, as build and sample create their directories.
bool make_directories(const std::string& path, std::string& error) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string partial = path.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      error = partial + ": cannot create: " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

// HOSTDIR/wp, or an existing directory of that name in another case (the door matches names
// without regard to case); HOSTDIR and HOSTDIR/wp are created when missing.
bool white_pages_directory(const std::string& host_dir, std::string& dir, std::string& error) {
  struct stat info;
  if (stat(host_dir.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = host_dir + ": " + std::strerror(errno);
      return false;
    }
    if (!make_directories(host_dir, error)) return false;
  } else if (!S_ISDIR(info.st_mode)) {
    error = host_dir + ": not a directory";
    return false;
  }
  dir = host_dir + "/wp";
  if (stat(dir.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = dir + ": not a directory";
    return false;
  }
  if (DIR* listing = opendir(host_dir.c_str())) {
    while (dirent* item = readdir(listing)) {
      if (strcasecmp(item->d_name, "wp") == 0) {
        dir = host_dir + "/" + item->d_name;
        closedir(listing);
        return true;
      }
    }
    closedir(listing);
  }
  if (mkdir(dir.c_str(), 0755) != 0) {
    error = dir + ": cannot create: " + std::strerror(errno);
    return false;
  }
  return true;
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

  std::ifstream in(input_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s: cannot open: %s\n", input_path.c_str(),
                 std::strerror(errno));
    return 1;
  }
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
        std::fprintf(stderr, "%s:%zu: %s\n", input_path.c_str(), line_number, reason.c_str());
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
  records::StagedFile index_file, record_file;
  bool ok =
      index_file.open(dir, "VOXA_WP.NDX", error) && record_file.open(dir, "VOXA_WP.DAT", error);
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    unsigned char record[kRecordSize] = {};
    std::memcpy(record, entries[i].call.data(), std::min(entries[i].call.size(), kCallRoom - 1));
    std::memcpy(record + kCallRoom, entries[i].text.data(),
                std::min(entries[i].text.size(), kTextRoom - 1));
    ok = record_file.write(record, sizeof record, error);
  }
  for (std::size_t i = 0; ok && i < order.size(); ++i) {
    unsigned char entry[kEntrySize] = {};
    const std::string& call = entries[order[i]].call;
    std::memcpy(entry, call.data(), std::min(call.size(), kKeyRoom - 1));
    uint32_t number = static_cast<uint32_t>(order[i]);
    for (int b = 0; b < 4; ++b) entry[kKeyRoom + b] = static_cast<unsigned char>(number >> (8 * b));
    ok = index_file.write(entry, sizeof entry, error);
  }
  // The record file goes into place first: an old index over new records shows message 37
  // at worst, since the door checks that a record's call sign is the key.
  if (ok) ok = records::commit_all({&record_file, &index_file}, dir, error);
  if (!ok) {
    std::fprintf(stderr, "keldrun-admin whitepages: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s: %s\n", dir.c_str(),
              cli::count_of(entries.size(), "white-pages entry", "white-pages entries").c_str());
  return 0;
}

}  // namespace keldrun::tools
