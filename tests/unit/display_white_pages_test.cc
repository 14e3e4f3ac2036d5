// SPDX-License-Identifier: MIT
// The white-pages line: the binary search over the host's index, the record check, and
// message 37 for every way the host files fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/record_display.h"
#include "display/white_pages.h"
#include "door_fixture.h"
#include "end_process_guard.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "stdout_capture.h"

namespace keldrun {
namespace {

std::string little_endian_32(int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::string padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, '\0');
  return out;
}

class WhitePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kd-XXXXXX";
    root_ = mkdtemp(tmpl);
    std::string catalogue = root_ + "/cat.txt";
    std::ofstream(catalogue, std::ios::binary) << testing::numbered_catalogue();
    ASSERT_TRUE(run_.catalogue.open_file(catalogue.c_str()));
    use_host_dir(root_ + "/");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void use_host_dir(const std::string& host_dir) {
    host_dir_ = host_dir;
    std::filesystem::create_directories(host_dir + "wp");
    std::snprintf(run_.context.host_dir, kPathRoom, "%s", host_dir.c_str());
  }
  // Index entries (key, record number) in the given order, and records (call sign, text).
  void write_index(const std::vector<std::pair<std::string, int32_t>>& entries) {
    std::string bytes;
    for (const auto& [key, number] : entries) bytes += padded(key, 7) + little_endian_32(number);
    std::ofstream(host_dir_ + "wp/VOXA_WP.NDX", std::ios::binary) << bytes;
  }
  void write_records(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string bytes;
    for (const auto& [call_sign, text] : records)
      bytes += padded(call_sign, 32) + padded(text, 162);
    std::ofstream(host_dir_ + "wp/VOXA_WP.DAT", std::ios::binary) << bytes;
  }
  std::string line_for(const char* call_sign) {
    int16_t printed = print_white_pages_line(run_, call_sign);
    std::string out = capture_.take();
    EXPECT_EQ(printed, out == "<37>\n" ? 0 : 1) << call_sign;
    return out;
  }
  std::string directory() const { return host_dir_ + "\\wp"; }

  std::string root_;
  std::string host_dir_;
  DoorRun run_{testing::fail_unexpected_end};
  testing::StdoutCapture capture_;
};

TEST_F(WhitePagesTest, FoundCallSignPrintsTheHostsLine) {
  write_index({{"AA1A", 2}, {"Q1ZZ", 0}, {"W1AW", 1}});
  write_records({{"Q1ZZ", "Jane in Newton"}, {"W1AW", "HQ station"}, {"AA1A", "first"}});
  EXPECT_EQ(line_for("Q1ZZ  "), "L18 Jane in Newton\n");
  EXPECT_EQ(line_for(" W1AW"), "L18 HQ station\n");  // leading blanks skipped
  EXPECT_EQ(line_for("AA1A|x"), "L18 first\n");      // the key ends at the first other byte
  EXPECT_EQ(line_for("Q1Z"), "<37>\n");

  // The full display closes with the line.
  show_record_in_year(run_, "Q 1ZZ |E|DOE|JANE|Q|12 ELM ST|NEWTON|CT|06111||||||\n", 1994);
  EXPECT_EQ(capture_.take(),
            "\nQ1ZZ     E\nJANE Q DOE\n12 ELM ST\nNEWTON, CT    06111\nL18 Jane in Newton\n");
}

// Every key of a sorted index is found, whatever the number of entries; keys between,
// below and above the entries are not.
TEST_F(WhitePagesTest, BinarySearchFindsEveryKeyAndOnlyThose) {
  const char* keys[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II"};
  for (int count = 0; count <= 9; ++count) {
    std::vector<std::pair<std::string, int32_t>> entries;
    for (int i = 0; i < count; ++i) entries.emplace_back(keys[i], 100 + i);
    write_index(entries);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(find_white_pages_entry(run_, directory().c_str(), keys[i]), 100 + i)
          << count << " entries, key " << keys[i];
    }
    for (const char* absent : {"A", "AB", "BC", "ZZ", ""}) {
      EXPECT_EQ(find_white_pages_entry(run_, directory().c_str(), absent), -1)
          << count << " entries, key " << absent;
    }
  }
  // A text sorts before every longer text that begins with it.
  write_index({{"W1A", 1}, {"W1AW", 2}, {"W1AWX", 3}});
  EXPECT_EQ(find_white_pages_entry(run_, directory().c_str(), "W1AW"), 2);
  // A trailing partial entry does not count.
  std::ofstream(host_dir_ + "wp/VOXA_WP.NDX", std::ios::binary | std::ios::app) << "ZZ";
  EXPECT_EQ(find_white_pages_entry(run_, directory().c_str(), "W1AWX"), 3);
}

TEST_F(WhitePagesTest, EveryHostFileProblemIsMessage37) {
  EXPECT_EQ(line_for("Q1ZZ"), "<37>\n");  // no index file
  write_index({});
  EXPECT_EQ(line_for("Q1ZZ"), "<37>\n");  // empty index
  write_index({{"K1AB", -1}, {"Q1ZZ", 1}, {"W1AW", 0}, {"Z9ZZ", 7}});
  EXPECT_EQ(line_for("Q1ZZ"), "<37>\n");  // no record file
  write_records({{"W1AW", "HQ"}, {"Q1ZY", "someone else"}});
  EXPECT_EQ(line_for("Q1ZZ"), "<37>\n");  // record of another call sign
  EXPECT_EQ(line_for("K1AB"), "<37>\n");  // negative record number
  EXPECT_EQ(line_for("Z9ZZ"), "<37>\n");  // record past the end of the file
  EXPECT_EQ(line_for("W1AW"), "L18 HQ\n");
  unsigned char record[kWhitePagesRecordSize];
  EXPECT_EQ(read_white_pages_record(run_, record, directory().c_str(), 2), 0);
  EXPECT_EQ(read_white_pages_record(run_, record, directory().c_str(), 1), 1);
}

TEST_F(WhitePagesTest, LongestLineTextIsPrintedWhole) {
  std::string text(161, 't');
  write_index({{"W1AW", 0}});
  std::string bytes = padded("W1AW", 32) + text + "X";  // no NUL: cut after 161 characters
  std::ofstream(host_dir_ + "wp/VOXA_WP.DAT", std::ios::binary) << bytes;
  EXPECT_EQ(line_for("W1AW"), "L18 " + text + "\n");
}

// The record path is the host directory and 15 more characters: a host directory of up to
// 64 characters works, a longer one gives message 37.
TEST_F(WhitePagesTest, HostDirectoryLongerThan64CharactersIsMessage37) {
  for (size_t length : {64u, 65u}) {
    std::string host_dir = root_ + "/" + std::string(length - root_.size() - 2, 'h') + "/";
    ASSERT_EQ(host_dir.size(), length);
    use_host_dir(host_dir);
    write_index({{"W1AW", 0}});
    write_records({{"W1AW", "HQ"}});
    EXPECT_EQ(line_for("W1AW"), length == 64 ? "L18 HQ\n" : "<37>\n") << length;
  }
}

// The search as the host's files define it, written out plainly over the entries in file
// order: the oracle of the searches below, which hold the index in memory or keep the entries
// they have read.
int32_t plain_white_pages_search(const std::vector<std::pair<std::string, int32_t>>& entries,
                                 const std::string& key) {
  const auto count = static_cast<int32_t>(entries.size());
  int32_t low = 0, high = count, probe = count / 2;
  bool tried_low = false, tried_high = false;
  for (;;) {
    if (probe >= count) return -1;  // entry N cannot be read
    const std::string& entry_key = entries[static_cast<size_t>(probe)].first;
    if (key == entry_key) return entries[static_cast<size_t>(probe)].second;
    if (tried_high) return -1;
    if (key < entry_key) {  // std::string compares its chars as unsigned here: keys are ASCII
      high = probe;
    } else {
      low = probe;
    }
    const int32_t span = high - low;
    if (span <= 0) return -1;
    if (span > 1) {
      probe = low + span / 2;
    } else if (!tried_low) {
      probe = low;
      tried_low = true;
    } else {
      probe = high;
      tried_high = true;
    }
  }
}

// "" when the two outputs are the same, else the first line in which they differ (a short
// failure report where whole outputs of a thousand lines would be compared).
std::string first_difference(const std::string& got, const std::string& expected) {
  std::istringstream got_lines(got), expected_lines(expected);
  std::string a, b;
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(got_lines, a));
    const bool more_expected = static_cast<bool>(std::getline(expected_lines, b));
    if (!more_got && !more_expected) return "";
    if (more_got != more_expected || a != b) {
      return "line " + std::to_string(line) + ": \"" + (more_got ? a : "(none)") +
             "\", expected \"" + (more_expected ? b : "(none)") + "\"";
    }
  }
}

// Within one look-up that shows many records (KeptWhitePagesFiles), a board's small index is
// searched in memory and a large one through the entries kept from earlier searches; either
// way every line is what the plain search over the file gives, on a sorted index and on a
// shuffled one alike (where the binary search misses keys the index holds).
TEST_F(WhitePagesTest, KeptSearchesAnswerAsThePlainSearchOnAnyIndex) {
  for (size_t count : {0u, 1u, 2u, 3u, 1000u, 4000u, 30000u}) {  // 30,000: read, not held
    for (bool shuffled : {false, true}) {
      std::vector<std::pair<std::string, int32_t>> entries;
      std::vector<std::pair<std::string, std::string>> records;
      for (size_t i = 0; i < count; ++i) {
        const std::string call = "K" + std::to_string(10000 + i * 2);  // six characters
        entries.emplace_back(call, static_cast<int32_t>(i));
        records.emplace_back(call, "line of " + call);
      }
      if (shuffled) {
        std::mt19937 random(static_cast<unsigned>(count));
        std::shuffle(entries.begin(), entries.end(), random);
      }
      // One entry out of step with its record, one pointing past the record file.
      if (count >= 3) {
        entries[1].second = entries[2].second;
        entries[count - 1].second = static_cast<int32_t>(count + 5);
      }
      write_index(entries);
      write_records(records);
      std::vector<std::string> keys;
      const size_t step = count > 100 ? 37 : 1;
      for (size_t i = 0; i < count; i += step) keys.push_back(entries[i].first);
      for (const char* absent : {"", "A", "K1", "K10001", "K99999", "ZZZZZZ"})
        keys.emplace_back(absent);
      std::string expected;
      for (const std::string& key : keys) {
        const int32_t number = plain_white_pages_search(entries, key);
        const bool shown = number >= 0 && number < static_cast<int32_t>(records.size()) &&
                           records[static_cast<size_t>(number)].first == key;
        expected += shown ? "L18 " + records[static_cast<size_t>(number)].second + "\n" : "<37>\n";
      }
      std::string kept;
      {
        KeptWhitePagesFiles scope(run_);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass meets every entry kept
          for (const std::string& key : keys) {
            print_white_pages_line(run_, key.c_str(), &scope);
            if (pass == 1) kept += capture_.take();
          }
          if (pass == 0) {
            EXPECT_EQ(first_difference(capture_.take(), expected), "")
                << count << " entries, shuffled " << shuffled;
          }
        }
      }
      EXPECT_EQ(first_difference(kept, expected), "") << count << " entries, shuffled " << shuffled;
      std::string alone;
      for (const std::string& key : keys) alone += line_for(key.c_str());
      EXPECT_EQ(first_difference(alone, expected), "")
          << count << " entries, shuffled " << shuffled;
    }
  }
}

}  // namespace
}  // namespace keldrun
