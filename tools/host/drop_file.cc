// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS and DOOR.SYS (see drop_file.h).
#include "host/drop_file.h"

#include <cctype>
#include <vector>

#include "cli/command_line.h"
#include "format/user_record_layout.h"
#include "platform/regular_file.h"

namespace keldrun::tools::host {

namespace {

constexpr std::size_t kNameLetters = 8;
// The drop file counts records from 1, INF.SYS from 0.
constexpr long long kLargestRecord = format::kLastUserRecord + 1;
constexpr long long kLargestNode = 65535;
constexpr std::size_t kDoorSysShortForm = 31;
constexpr std::size_t kDoorSysLongForm = 52;
constexpr long long kLargestMinutes = 999999;
constexpr long long kLargestHandle = 2147483647;
constexpr const char* kTelnetConnection = "2";

// Base letters of U+00C0 to U+00FF ('\0' where there is none, kSharpS for the sharp s).
constexpr char kSharpS = '\x01';
// Each row holds 16 letters, indexed by code point minus 0xC0. The literal has to end after \x01:
// in one literal the hex escape would swallow the "aaaaaaaceeee" that follows.
constexpr char kLatin1Letters[] =
    "AAAAAAACEEEEIIII"
    "DNOOOOO\0OUUUUYT\x01"
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyty";

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// `text` without the blanks a board may put before and after a value.
std::string without_outer_blanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The drop file is opened as the door's files are: without blocking, and only when it is a
// regular file, so that a FIFO or a device given for it is refused at once.
bool read_lines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::string bytes;
  if (!platform::read_regular_file(path, bytes, error)) {
    error = path + ": cannot be opened: " + error;
    return false;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return true;
}

}  // namespace

bool read_drop_file(const std::string& path, DropFileUser& user, std::string& error) {
  std::vector<std::string> lines;
  if (!read_lines(path, lines, error)) return false;
  std::string base = lower_case(path.substr(path.rfind('/') + 1));
  if (base == "door32.sys") {
    user.layout = DropFileLayout::kDoor32Sys;
  } else if (base == "door.sys") {
    user.layout = DropFileLayout::kDoorSys;
  } else {
    user.layout =
        lines.size() < kDoorSysShortForm ? DropFileLayout::kDoor32Sys : DropFileLayout::kDoorSys;
  }
  bool door32 = user.layout == DropFileLayout::kDoor32Sys;
  const char* layout_name = door32 ? "DOOR32.SYS" : "DOOR.SYS";
  std::size_t needed = door32 ? 11 : kDoorSysShortForm;
  if (lines.size() < needed) {
    error = path + ": " + std::to_string(lines.size()) + " lines; a " + layout_name + " has " +
            std::to_string(needed) + (door32 ? "" : " or more");
    return false;
  }
  auto number = [&](std::size_t line_number, const char* what, long long low, long long high,
                    long long& value) {
    std::string text = without_outer_blanks(lines[line_number - 1]);
    if (cli::parse_decimal(text, low, high, value)) return true;
    error = path + ":" + std::to_string(line_number) + ": the " + what + " must be a number from " +
            std::to_string(low) + " to " + std::to_string(high) + ", not '" + text + "'";
    return false;
  };
  std::size_t record_line = door32 ? 5 : 26;
  std::size_t node_line = door32 ? 11 : 4;
  std::size_t time_line = door32 ? 9 : 19;
  if (!number(record_line, "user record number", 1, kLargestRecord, user.record) ||
      !number(node_line, "node number", 0, kLargestNode, user.node)) {
    return false;
  }
  // A time left that is not a number of minutes sets no limit: boards that keep no time
  // write all sorts of things there, and the door worked with them before it was read.
  std::string time_left = without_outer_blanks(lines[time_line - 1]);
  if (!cli::parse_decimal(time_left, 0, kLargestMinutes, user.minutes_left)) user.minutes_left = 0;
  user.socket = false;
  user.socket_handle = -1;
  if (door32) {
    std::string type = without_outer_blanks(lines[0]);
    if (type == kTelnetConnection) {
      user.socket = true;
      if (!number(kSocketHandleLine, "socket handle", 0, kLargestHandle, user.socket_handle)) {
        return false;
      }
    }
  }
  std::string handle;
  std::string real_name = door32 ? lines[5] : lines[9];
  if (door32) {
    handle = lines[6];
  } else if (lines.size() >= kDoorSysLongForm) {
    handle = lines[35];
  }
  bool has_handle = handle.find_first_not_of(' ') != std::string::npos;
  bool has_real_name = real_name.find_first_not_of(' ') != std::string::npos;
  user.name = has_handle ? handle : real_name;
  user.real_name = has_real_name ? real_name : handle;
  return true;
}

std::string session_name_for(const DropFileUser& user) {
  std::string letters;
  const std::string& name = user.name;
  for (std::size_t i = 0; i < name.size() && letters.size() < kNameLetters; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    char ascii = '\0';
    if (c < 0x80) {
      if (std::isalnum(c)) ascii = static_cast<char>(c);
    } else if (c >= 0xC0) {
      std::size_t continuation = 0;
      // Counts the UTF-8 continuation bytes after the lead byte. For "ë" written as C3 AB, 0xAB -
      // 0x80 is 43; as the Latin-1 byte EB, 0xEB - 0xC0 is 43 too, and both give 'e'.
      while (i + 1 + continuation < name.size() &&
             (static_cast<unsigned char>(name[i + 1 + continuation]) & 0xC0) == 0x80) {
        ++continuation;
      }
      if (continuation == 0) {
        ascii = kLatin1Letters[c - 0xC0];  // a Latin-1 byte written as it is
      } else if (c == 0xC3 && continuation == 1) {
        ascii = kLatin1Letters[static_cast<unsigned char>(name[i + 1]) - 0x80];  // U+00C0-U+00FF
      }
      i += continuation;  // any other UTF-8 character has no letter here
    }
    if (ascii == kSharpS) {
      letters += "SS";
      continue;
    }
    if (ascii != '\0')
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(ascii)));
  }
  // A sharp s as the eighth letter adds two, making nine, so the limit is applied once more.
  if (letters.size() > kNameLetters) letters.resize(kNameLetters);
  if (letters.empty()) letters.push_back('U');
  std::string name_out = letters;
  name_out.push_back('_');
  name_out.append(std::to_string(user.record));
  name_out.push_back('-');
  name_out.append(std::to_string(user.node));
  return name_out;
}

// A record accepted by read_drop_file is at least 1, so the result is not negative.
long long door_record_for(const DropFileUser& user) {
  return user.record - 1;
}

}  // namespace keldrun::tools::host
