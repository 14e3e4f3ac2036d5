// SPDX-License-Identifier: MIT
// The builder sorts with several threads, in buckets and by chunks of the keys: its four
// databases and indexes must still be exactly the ones the orders give. A records file full of
// ties (keys equal for 12, 24, 36 bytes and more, keys that are prefixes of others, empty
// fields, bytes above 0x7F, whole keys equal on lines that differ elsewhere) is built, and
// every file is compared with the one this test makes on its own: a stable sort of the lines
// on keys joined here, and index entries chosen here for every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

constexpr uint32_t kBlockSize = 512;

struct Line {
  std::string stored;  // as the database holds it, without CR LF
  std::string call;    // six-character layout
  std::string last, first, initial, city, state, zip;
  bool cross_reference = false;
};

// The call sign's six characters in the call-sign order: digit, suffix field, prefix field.
std::string call_order(const std::string& call) {
  return call.substr(2, 4) + call.substr(0, 2);
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string key;
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) key += '\0';
    key += part;
    first = false;
  }
  return key;
}

std::string sort_key(int database, const Line& line) {
  switch (database) {
    case 0:
      return call_order(line.call);
    case 1:
      return joined({line.last, line.first, line.initial, call_order(line.call)});
    case 2:
      return joined({line.zip, line.last, line.first, line.initial, call_order(line.call)});
    default:
      return joined(
          {line.state, line.city, line.last, line.first, line.initial, call_order(line.call)});
  }
}

// Index entry of a line: its width, and how much of it the door compares.
std::string entry_of(int database, const Line& line) {
  switch (database) {
    case 0:
      return line.call.substr(2, 4);
    case 1: {
      std::string last = line.last.substr(0, 9);
      last.resize(9, ' ');
      return last + (line.first.empty() ? '\0' : line.first[0]) + '\0';
    }
    case 2: {
      std::string zip = line.zip.substr(0, 6);
      zip.resize(6, '\0');
      return zip;
    }
    default: {
      std::string place = (line.state + line.city).substr(0, 8);
      place.resize(8, '\0');
      return place;
    }
  }
}
const std::size_t kCompared[] = {4, 10, 6, 8};

// Below as the door compares a key with an entry: NUL-terminated, unsigned, over `compared`.
bool entry_below(const std::string& a, const std::string& b, std::size_t compared) {
  for (std::size_t i = 0; i < compared; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
    if (x == 0) return false;
  }
  return false;
}

uint32_t little_endian(const std::string& bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Deterministic records that tie in every way the sort has to tell apart.
std::vector<Line> tied_records(std::string& records_text) {
  static const char* kLast[] = {"SMITH",
                                "SMITHERSON-WORTHINGTON",
                                "SMITHERSON-WORTHINGTONE",
                                "SMITHERSON-WORTHINGTON JR",
                                "M\334LLER",
                                "MULLER",
                                "VAN DER BERG-HAMMERSTEIN",
                                "O"};
  static const char* kFirst[] = {
      "", "JO", "JOHN", "JOHNATHAN-ALEXANDER", "JOHNATHAN-ALEXANDRA", "\xC9MILE"};
  static const char* kInitial[] = {"", "A", "Q"};
  static const char* kCity[] = {"SAN ANTONIO", "SAN ANTONIO HEIGHTS", "A",
                                "A CITY WITH A NAME OF THIRTY-EIGHT CHA"};
  static const char* kState[] = {"TX", "CT", "ON"};
  static const char* kZip[] = {"06111", "75001", "K1A0B1"};
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  auto make_call = [&](int n) {
    // Few call signs, many of them shared: prefix W or KA, digit, suffix of one to three.
    std::string prefix = n % 3 == 0 ? "KA" : "W";
    std::string suffix(1 + static_cast<std::size_t>(n % 3), static_cast<char>('A' + n % 5));
    std::string typed = prefix + static_cast<char>('0' + n % 4) + suffix;
    std::string layout = prefix;
    layout.resize(2, ' ');
    layout += static_cast<char>('0' + n % 4);
    layout += suffix;
    layout.resize(6, ' ');
    return std::pair(typed, layout);
  };
  std::vector<Line> lines;
  for (int n = 0; n < 6000; ++n) {
    if (n % 97 == 5) {
      // A cross-reference from a call sign of its own to a record's.
      std::string typed = "N" + std::to_string(n % 10) +
                          std::string(1, static_cast<char>('A' + n % 26)) +
                          std::string(1, static_cast<char>('A' + (n / 26) % 26)) + "X";
      Line line;
      line.cross_reference = true;
      line.call = "N " + typed.substr(1);
      line.call.resize(6, ' ');
      const std::string target = make_call(static_cast<int>(next(40))).first;
      line.stored = line.call + "|:|" + target;
      records_text += typed + "|:|" + target + "\n";
      lines.push_back(line);
      continue;
    }
    auto [typed, layout] = make_call(static_cast<int>(next(40)));
    Line line;
    line.call = layout;
    line.last = kLast[next(8)];
    line.first = kFirst[next(6)];
    line.initial = kInitial[next(3)];
    line.city = kCity[next(4)];
    line.state = kState[next(3)];
    line.zip = kZip[next(3)];
    // The street and note differ where the keys are all equal, so that their order shows.
    const std::string rest = "|E|" + line.last + "|" + line.first + "|" + line.initial + "|" +
                             std::to_string(n) + " ELM ST|" + line.city + "|" + line.state + "|" +
                             line.zip + "|note " + std::to_string(n) + "|||||";
    line.stored = layout + rest;
    records_text += typed + rest + (n % 2 ? "\r\n" : "\n");
    lines.push_back(line);
  }
  return lines;
}

TEST(BuildOrder, DatabasesAndIndexesAreTheOnesTheOrdersGiveOnEveryKindOfTie) {
  DoorFixture door;
  std::string records_text;
  const std::vector<Line> lines = tied_records(records_text);
  door.write_file("records.txt", records_text);
  testing::RunResult run =
      door.admin({"build", "--block-size", std::to_string(kBlockSize), "records.txt", "db"});
  ASSERT_EQ(run.status, 0) << run.err;
  static const char* kTitle[] = {"call-sign", "name", "ZIP", "city"};
  for (int database = 0; database < 4; ++database) {
    SCOPED_TRACE(kTitle[database]);
    std::vector<const Line*> order;
    for (const Line& line : lines) {
      if (database == 0 || !line.cross_reference) order.push_back(&line);
    }
    std::stable_sort(order.begin(), order.end(), [&](const Line* a, const Line* b) {
      return sort_key(database, *a) < sort_key(database, *b);
    });
    const std::string number = std::to_string(database + 1);
    std::string text = std::string("KELDRUN ") + kTitle[database] + " database tarvo" + number +
                       ".dat, " + std::to_string(order.size()) + " lines follow\r\n";
    std::vector<std::size_t> starts;  // of the record lines
    for (const Line* line : order) {
      starts.push_back(text.size());
      text += line->stored + "\r\n";
    }
    const std::string built = door.read_file("db/tarvo" + number + ".dat");
    ASSERT_EQ(built.size(), text.size());
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      const std::size_t end = text.find('\n', at) + 1;
      ASSERT_EQ(built.substr(at, end - at), text.substr(at, end - at)) << "at byte " << at;
    }

    // Entry n: the key form of the line in which block n begins, the first record's where
    // that is the first line, and never below the entry before it.
    const std::size_t width = entry_of(database, *order.front()).size();
    std::string entries;
    std::string previous;
    for (std::size_t block = 0; block * kBlockSize < text.size(); ++block) {
      const std::size_t offset = block * kBlockSize;
      std::size_t line = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin();
      std::string entry = entry_of(database, *order[line == 0 ? 0 : line - 1]);
      if (!previous.empty() && entry_below(entry, previous, kCompared[database])) entry = previous;
      entries += entry;
      previous = entry;
    }
    const std::string index = door.read_file("db/tarvo" + number + "x.dat");
    ASSERT_GE(index.size(), 14u);
    EXPECT_EQ(index.substr(0, 2), "K" + number);
    EXPECT_EQ(little_endian(index, 2, 2), width);
    EXPECT_EQ(little_endian(index, 4, 2), entries.size() / width);
    EXPECT_EQ(little_endian(index, 6, 4), text.size());
    EXPECT_EQ(little_endian(index, 10, 2), kBlockSize);
    EXPECT_EQ(index.substr(14), entries);
  }
  EXPECT_EQ(door.admin({"check", "db"}).status, 0);
}

}  // namespace
}  // namespace keldrun
