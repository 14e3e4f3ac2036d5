// SPDX-License-Identifier: MIT
// Window set-up, bisection and first-match scan of the four databases, run against small
// database files with indexes built the way the door expects them, plus the comparators
// and the reports of damaged databases.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "engine/database.h"
#include "engine/index_search.h"
#include "engine/search_window.h"
#include "lookup/search_reports.h"
#include "scratch_dir_test.h"
#include "session/catalogue.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "stdout_capture.h"

namespace keldrun {
namespace {

struct Person {
  std::string callsign;  // six characters in the stored layout
  std::string last;
  std::string first;
  std::string city;
  std::string state;
  std::string zip;
};

std::string record_line(const Person& p) {
  return p.callsign + "|E|" + p.last + "|" + p.first + "|Q|1 MAIN ST|" + p.city + "|" + p.state +
         "|" + p.zip + "||||||";
}

std::string field(const std::string& line, int n) {
  char out[81] = "";
  get_field(out, (line + "\n").c_str(), n, 80);
  return out;
}

std::string callsign_order(const std::string& line) {
  return line.substr(2, 4) + line.substr(0, 2);
}

std::string little_endian_16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A database file (a first line that is no record, then the lines, each ending in CR LF)
// and the start offsets of its lines.
struct DatabaseText {
  std::string bytes;
  std::vector<int32_t> starts;
};

DatabaseText database_text(const std::vector<std::string>& lines) {
  DatabaseText text;
  text.bytes = "KELDRUN TEST DATABASE\r\n";
  for (const std::string& line : lines) {
    text.starts.push_back(static_cast<int32_t>(text.bytes.size()));
    text.bytes += line + "\r\n";
  }
  return text;
}

// The index of a database: entry n is the key form of the first line that the window set-up
// starts at for block n, the first line that begins after offset n * block_size.
std::string index_for(const DatabaseText& text, int block_size, int entry_size,
                      const std::function<std::string(const std::string&)>& entry_of) {
  std::string entries;
  int count = 0;
  for (int32_t block = 0; block < static_cast<int32_t>(text.bytes.size()); block += block_size) {
    auto next = std::upper_bound(text.starts.begin(), text.starts.end(), block);
    if (next == text.starts.end()) break;
    size_t at = static_cast<size_t>(*next);
    std::string line = text.bytes.substr(at, text.bytes.find('\r', at) - at);
    std::string entry = entry_of(line);
    entry.resize(static_cast<size_t>(entry_size), '\0');
    entries += entry;
    ++count;
  }
  return std::string(2, '\0') + little_endian_16(entry_size) + little_endian_16(count) +
         std::string(4, '\0') + little_endian_16(block_size) + std::string(2, '\0') + entries;
}

class SearchTest : public testing::ScratchDirTest {};

// The look-ups' use of a search: a failure ends the run with its report, a key not found
// prints the database's not-found message; the offset found, or 0.
std::vector<std::string> matched_lines;

int32_t answer(DoorRun& run_, const SearchOutcome& outcome) {
  if (is_search_failure(outcome)) report_search_failure(run_, outcome);
  if (outcome.status == SearchStatus::kFound) return outcome.offset;
  print_not_found_message(run_, outcome.database);
  return 0;
}

int32_t search_callsign(DoorRun& run_, const std::string& key) {
  const SearchOutcome outcome = search_database(run_, callsign_search_key(key.c_str()));
  if (outcome.status == SearchStatus::kFound) matched_lines.emplace_back(outcome.line);
  return answer(run_, outcome);
}

int32_t search_name(DoorRun& run_, SessionState& state) {
  const SearchOutcome outcome = search_database(run_, name_search_key(state));
  state.list_pos = outcome.offset;
  return answer(run_, outcome);
}

int32_t search_zip(DoorRun& run_, const std::string& key) {
  return answer(run_, search_database(run_, zip_search_key(key.c_str())));
}

int32_t search_city(DoorRun& run_, const std::string& key) {
  return answer(run_, search_database(run_, city_search_key(key.c_str())));
}

// A few hundred people with repeated names, cities and codes, in a fixed order.
std::vector<Person> people() {
  const char* lasts[] = {"ABEL", "DOE", "DOEX", "GRAY", "KIM", "MOORE", "SMITH", "WU", "YOUNG"};
  const char* firsts[] = {"ANN", "BOB", "JANE", "JOHN", "ZED"};
  const char* cities[] = {"AVON", "NEWTON", "NEWTONVILLE", "SALEM", "YORK"};
  const char* states[] = {"CT", "MA", "NY"};
  const char* zips[] = {"01234", "06111", "06111", "10001", "K1A0B1", "M5V2T6", "99501"};
  std::vector<Person> list;
  unsigned seed = 7;
  for (int i = 0; i < 360; ++i) {
    seed = seed * 1103515245u + 12345u;
    unsigned r = seed >> 8;
    Person p;
    char call[7];
    std::snprintf(call, sizeof call, "%c%c%d%c%c%c", 'K' + static_cast<int>(r % 3),
                  r % 5 == 0 ? ' ' : 'A' + static_cast<int>(r % 4), static_cast<int>(r % 4),
                  'A' + static_cast<int>((r >> 4) % 6),
                  r % 7 == 0 ? ' ' : 'A' + static_cast<int>((r >> 7) % 3), r % 3 == 0 ? ' ' : 'B');
    p.callsign = call;
    p.last = lasts[(r >> 3) % 9];
    p.first = firsts[(r >> 5) % 5];
    p.city = cities[(r >> 9) % 5];
    p.state = states[(r >> 11) % 3];
    p.zip = zips[(r >> 13) % 7];
    list.push_back(p);
  }
  return list;
}

struct Instance {
  const char* database;
  const char* index;
  int entry_size;
  std::function<std::string(const std::string&)> sort_key;
  std::function<std::string(const std::string&)> entry_of;
};

// Every key present is found at the first line that carries it, for small windows (no
// bisection pass), one block per index entry, and a single block for the whole file.
TEST_F(SearchTest, EveryKeyIsFoundAtItsFirstLine) {
  std::vector<std::string> lines;
  for (const Person& p : people()) lines.push_back(record_line(p));
  Instance callsign{"tarvo1.dat", "tarvo1x.dat", 4, callsign_order,
                    [](const std::string& line) { return line.substr(2, 4); }};
  Instance zip{"tarvo3.dat", "tarvo3x.dat", 6,
               [](const std::string& line) { return field(line, 8); },
               [](const std::string& line) { return field(line, 8); }};
  Instance city{
      "tarvo4.dat", "tarvo4x.dat", 8,
      [](const std::string& line) { return field(line, 7) + field(line, 6); },
      [](const std::string& line) { return (field(line, 7) + field(line, 6)).substr(0, 8); }};
  Instance name{"tarvo2.dat", "tarvo2x.dat", 11,
                [](const std::string& line) { return field(line, 2) + "\x01" + field(line, 3); },
                [](const std::string& line) {
                  std::string last = field(line, 2);
                  last.resize(9, ' ');
                  return last + field(line, 3).substr(0, 1) + "x";
                }};
  testing::StdoutCapture capture;
  for (int block_size : {300, 2048, 65535}) {
    for (const Instance* instance : {&callsign, &zip, &city, &name}) {
      std::vector<std::string> sorted = lines;
      std::stable_sort(sorted.begin(), sorted.end(),
                       [&](const std::string& a, const std::string& b) {
                         return instance->sort_key(a) < instance->sort_key(b);
                       });
      DatabaseText text = database_text(sorted);
      write(instance->database, text.bytes);
      write(instance->index, index_for(text, block_size, instance->entry_size, instance->entry_of));
      for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && instance->sort_key(sorted[i - 1]) == instance->sort_key(sorted[i])) continue;
        const std::string& line = sorted[i];
        std::string what = std::string(instance->database) + " block " +
                           std::to_string(block_size) + " line " + line;
        if (instance == &callsign) {
          matched_lines.clear();
          EXPECT_EQ(search_callsign(run_, line.substr(0, 6)), text.starts[i]) << what;
          ASSERT_EQ(matched_lines.size(), 1u) << what;
          EXPECT_EQ(matched_lines[0], line + "\n");
        } else if (instance == &zip) {
          EXPECT_EQ(search_zip(run_, field(line, 8)), text.starts[i]) << what;
        } else if (instance == &city) {
          EXPECT_EQ(search_city(run_, field(line, 7) + field(line, 6)), text.starts[i]) << what;
        } else {
          // The typed last name matches every stored name that begins with it ("DOE" and
          // "DOEX"): the result is the first line of the first such name.
          if (i > 0 && field(sorted[i - 1], 2) == field(line, 2)) continue;
          SessionState state;
          std::snprintf(state.last_name, sizeof state.last_name, "%s", field(line, 2).c_str());
          EXPECT_EQ(search_name(run_, state), text.starts[i]) << what;
          EXPECT_EQ(state.list_pos, text.starts[i]) << what;
        }
        EXPECT_EQ(capture.take(), "") << what;
        for (format::Database d : {format::Database::kCallsign, format::Database::kName,
                                   format::Database::kZip, format::Database::kCity}) {
          EXPECT_FALSE(platform::file_is_open(database_file(run_, d))) << what;
        }
      }
    }
  }
}

// Small databases whose index has one entry: the window starts at the second line.
class SmallSearchTest : public SearchTest {
 protected:
  void use(const char* database, const char* index, const std::vector<std::string>& lines,
           int entry_size = 6) {
    DatabaseText text = database_text(lines);
    write(database, text.bytes);
    bytes_ = text.bytes;
    write(index, std::string(2, '\0') + little_endian_16(entry_size) + little_endian_16(1) +
                     std::string(4, '\0') + little_endian_16(4096) + std::string(2, '\0') +
                     std::string(static_cast<size_t>(entry_size), '\0'));
    starts_ = text.starts;
  }
  std::vector<int32_t> starts_;
  std::string bytes_;  // the database written last
  testing::StdoutCapture capture_;
};

TEST_F(SmallSearchTest, AbsentKeysPrintTheInstancesMessage) {
  use("tarvo3.dat", "tarvo3x.dat",
      {"A||||||||06111", "A||||||||10001", "A||||||||10001", "A||||||||K1A0B1", "A||||||||K1A0B2"});
  EXPECT_EQ(search_zip(run_, "01000"), 0);
  EXPECT_EQ(capture_.take(), "<35>\n");
  EXPECT_EQ(search_zip(run_, "10001"), starts_[1]);  // the first of the equal lines
  EXPECT_EQ(search_zip(run_, "07000"), 0);
  EXPECT_EQ(capture_.take(), "<35>\n");
  // The scan matches only the whole field: a five-character key is not a postal code.
  EXPECT_EQ(search_zip(run_, "K1A0B"), 0);
  EXPECT_EQ(capture_.take(), "<35>\n");
  EXPECT_EQ(search_zip(run_, "K1A0B2"), starts_[4]);
  EXPECT_EQ(search_zip(run_, "Z0000"), 0);  // after the last line: as absent as any other key
  EXPECT_EQ(capture_.take(), "<35>\n");
  EXPECT_FALSE(platform::file_is_open(database_file(run_, format::Database::kZip)));

  use("tarvo4.dat", "tarvo4x.dat", {"A||||||NEWTON|CT", "A||||||NEWTONVILLE|CT", "A||||||AVON|MA"},
      8);
  EXPECT_EQ(search_city(run_, "CTNEWTONVILLE"), starts_[1]);
  EXPECT_EQ(search_city(run_, "CTNEWTONV"), 0);  // the city must be equal, not only its beginning
  EXPECT_EQ(search_city(run_, "MAAVON"), starts_[2]);
  EXPECT_EQ(search_city(run_, "CTNEW"), 0);
  EXPECT_EQ(search_city(run_, "NYAVON"), 0);  // after the last line
  EXPECT_EQ(capture_.take(), "<35>\n<35>\n<35>\n");

  use("tarvo1.dat", "tarvo1x.dat", {"K 1AB |E|X", "KA1AB |E|Z", "W 1AB |E|Y"}, 4);
  matched_lines.clear();
  EXPECT_EQ(search_callsign(run_, "W 1AB "), starts_[2]);
  EXPECT_EQ(search_callsign(run_, "A 1AB "), 0);
  EXPECT_EQ(search_callsign(run_, "Z 9ZZZ"), 0);  // after the last line
  EXPECT_EQ(capture_.take(), "<30>\n<30>\n");
  EXPECT_EQ(matched_lines, std::vector<std::string>{"W 1AB |E|Y\n"});
}

// The name scan leaves list_pos at the line before the key's place, or at the window's low
// when the key sorts before the window's first line; a key after every line leaves it at the
// end of the file, where no name follows.
TEST_F(SmallSearchTest, NameScanSetsListPosition) {
  use("tarvo2.dat", "tarvo2x.dat", {"A||BAKER", "A||DOE", "A||DOE", "A||GRAY"}, 11);
  SessionState state;
  auto search_for = [&](const char* last) {
    std::snprintf(state.last_name, sizeof state.last_name, "%s", last);
    state.list_pos = -7;
    return search_name(run_, state);
  };
  EXPECT_EQ(search_for("CARR"), 0);
  EXPECT_EQ(state.list_pos, starts_[0]);
  EXPECT_EQ(search_for("ABLE"), 0);
  EXPECT_EQ(state.list_pos, starts_[0]);
  EXPECT_EQ(search_for("FOX"), 0);
  EXPECT_EQ(state.list_pos, starts_[2]);
  EXPECT_EQ(capture_.take(), "<32>\n<32>\n<32>\n");
  EXPECT_EQ(search_for("DO"), starts_[1]);
  EXPECT_EQ(state.list_pos, starts_[1]);
  EXPECT_EQ(capture_.take(), "");
  EXPECT_EQ(search_for("ZED"), 0);
  EXPECT_EQ(state.list_pos, starts_[3] + 9);  // after A||GRAY and its CR LF
  EXPECT_EQ(capture_.take(), "<32>\n");
}

TEST_F(SmallSearchTest, TheFirstLineOfTheFileIsNeverCompared) {
  DatabaseText text = database_text({"A||||||||07000"});
  write("tarvo3.dat", "A||||||||06111\r\n" + text.bytes.substr(text.bytes.find('\n') + 1));
  write("tarvo3x.dat", std::string(2, '\0') + little_endian_16(6) + little_endian_16(1) +
                           std::string(4, '\0') + little_endian_16(4096) + std::string(8, '\0'));
  EXPECT_EQ(search_zip(run_, "06111"), 0);
  EXPECT_EQ(capture_.take(), "<35>\n");
}

TEST(Comparators, OrderKeysAgainstLines) {
  EXPECT_LT(compare_callsign("W 1AB ", "K 2AA |E"), 0);  // the digit decides first
  EXPECT_GT(compare_callsign("W 1AB ", "KA1AA |E"), 0);  // then the suffix
  EXPECT_LT(compare_callsign("K 1AB ", "KA1AB |E"), 0);  // then the prefix: blank is lowest
  EXPECT_EQ(compare_callsign("KA1AB ", "KA1AB |E"), 0);
  EXPECT_LT(compare_callsign("W 1A  ", "W 1AB |E"), 0);     // a shorter suffix sorts first
  EXPECT_GT(compare_callsign("W 1\xC1  ", "W 1AB |E"), 0);  // unsigned bytes

  SessionState state;
  std::snprintf(state.last_name, sizeof state.last_name, "DOE");
  EXPECT_EQ(compare_last_name(state, "A||DOEX|JANE\n"), 0);
  EXPECT_LT(compare_last_name(state, "A||DOF|JANE\n"), 0);
  EXPECT_GT(compare_last_name(state, "A||DO\n"), 0);
  EXPECT_GT(compare_last_name(state, "A|B\n"), 0);  // a missing field is the empty text

  EXPECT_EQ(compare_zip_prefix("K1A", "A||||||||K1A0B1|x\n"), 0);
  EXPECT_LT(compare_zip_exact("K1A0B", "A||||||||K1A0B1|x\n"), 0);
  EXPECT_EQ(compare_zip_exact("K1A0B1", "A||||||||K1A0B1234|x\n"), 0);  // six characters taken

  EXPECT_GT(city_compare("NYAVON", "A||||||ZION|MA|1\n"), 0);  // the state alone decides
  EXPECT_EQ(city_compare("MAAVON", "A||||||AVON|MA|1\n"), 0);
  EXPECT_LT(city_compare("MAAV", "A||||||AVON|MA|1\n"), 0);
  EXPECT_EQ(city_compare("MA", "A||||||\n"), 1);  // the state field is missing: empty text
  EXPECT_LT(city_compare("M", "A||||||AVON|M|1\n"), 0);
}

// Damaged databases end the run with message 36 and message 27 (status 0) instead of
// reading garbage into the window or bisecting forever.
TEST_F(SearchTest, BlockOffsetPastTheEndOfTheFileIsADamagedDatabase) {
  DatabaseText text = database_text({"A||||||||06111", "A||||||||07000"});
  write("tarvo3.dat", text.bytes);
  write("tarvo3x.dat", std::string(2, '\0') + little_endian_16(6) + little_endian_16(2) +
                           std::string(4, '\0') + little_endian_16(4096) + std::string(2, '\0') +
                           "000000" + "000001");
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "99999"); }), "<36>\n<27>\n");
}

// A line of 256 bytes or more can end at the window's high: the probe after the midpoint is
// then high itself and the window would never shrink.
TEST_F(SearchTest, BisectionThatCannotShrinkIsADamagedDatabase) {
  std::string first = "A||||||||01000";
  first += std::string(200 - first.size() - 2, 'x');
  std::string longest = "A||||||||02000|" + std::string(400 - 17, 'y');
  DatabaseText text = database_text({first, longest, "A||||||||03000", "A||||||||04000"});
  ASSERT_EQ(text.starts[2] - text.starts[0], 600);
  write("tarvo3.dat", text.bytes);
  // One block of 600 bytes: the window runs from the first record to the end of the long
  // line.
  write("tarvo3x.dat", std::string(2, '\0') + little_endian_16(6) + little_endian_16(1) +
                           std::string(4, '\0') + little_endian_16(600) + std::string(2, '\0') +
                           "000000");
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "03000"); }), "<36>\n<27>\n");

  platform::File file;
  ASSERT_TRUE(
      platform::file_open_read(file, (dir_ + "/tarvo3.dat").c_str(), platform::FileMode::kText));
  FileLines lines(file);
  SearchWindow window{text.starts[0], text.starts[2], text.starts[2], 600};
  EXPECT_FALSE(window_go_lower(window, lines));  // damaged: the window cannot shrink
}

// After a step the probe is read from the window's new midpoint; no line end within the
// bytes read there is a damaged database too.
TEST_F(SearchTest, WindowStepWithoutALineEndIsADamagedDatabase) {
  DatabaseText text = database_text({"A||||||||01000", std::string(1500, 'z'), "A||||||||03000"});
  write("tarvo3.dat", text.bytes);
  platform::File file;
  ASSERT_TRUE(
      platform::file_open_read(file, (dir_ + "/tarvo3.dat").c_str(), platform::FileMode::kText));
  FileLines lines(file);
  SearchWindow window{text.starts[0], text.starts[2], text.starts[1],
                      text.starts[2] - text.starts[0]};
  EXPECT_FALSE(window_go_higher(window, lines));  // damaged: no probe line
}

// The probe at the top of a bisection pass always has a whole line on a database that keeps
// the line rule; no line there (a NUL byte, the end of the file inside an over-long last
// line) is a damaged database, not a search that gives up in silence.
TEST_F(SearchTest, ProbeWithoutALineAtTheTopOfAPassIsADamagedDatabase) {
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i)
    lines.push_back("A||||||||0" + std::to_string(1000 + i) + "|" + std::string(85, 'x'));
  lines.push_back("A||||||||05000|" + std::string(280, 'y'));
  DatabaseText text = database_text(lines);
  const int32_t probe = text.starts[4];
  const std::string one_block = std::string(2, '\0') + little_endian_16(6) + little_endian_16(1) +
                                std::string(4, '\0') + little_endian_16(4096) +
                                std::string(2, '\0') + "000000";
  // The midpoint of the window (first record to the end of the file) lies in the fourth
  // record, so the first probe is the fifth line.
  ASSERT_LT((text.starts[0] + static_cast<int32_t>(text.bytes.size())) / 2, probe);
  ASSERT_GT((text.starts[0] + static_cast<int32_t>(text.bytes.size())) / 2, text.starts[3]);
  write("tarvo3x.dat", one_block);

  std::string nul = text.bytes;
  nul[static_cast<size_t>(probe) + 3] = '\0';
  write("tarvo3.dat", nul);
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "01002"); }), "<36>\n<27>\n");

  // The last line, of 297 bytes, loses its CR LF: the probe reads to the end of the file.
  write("tarvo3.dat", text.bytes.substr(0, text.bytes.size() - 2));
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "01002"); }), "<36>\n<27>\n");
}

// The scan reads whole lines up to the end of the file; a NUL byte on its way, or bytes at
// the end that no line end closes, are a damaged database.
TEST_F(SmallSearchTest, ScanThatFindsNoWholeLineIsADamagedDatabase) {
  use("tarvo3.dat", "tarvo3x.dat", {"A||||||||06111", "A||||||||10001"});
  const std::string whole = bytes_;
  write("tarvo3.dat", whole + "A||||||||20000");
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "30000"); }), "<36>\n<27>\n");
  EXPECT_EQ(search_zip(run_, "10001"), starts_[1]);  // a search that stops before them is answered

  std::string nul = whole;
  nul[static_cast<size_t>(starts_[1]) + 2] = '\0';
  write("tarvo3.dat", nul);
  EXPECT_EQ(fatal_output([this] { search_zip(run_, "10001"); }), "<36>\n<27>\n");
  EXPECT_EQ(capture_.take(), "");
}

// A midpoint that falls on the line feed of a line end still gives the next line's start,
// so the probe compares a whole line.
TEST_F(SearchTest, ProbeOnALineFeedIsTheNextLineStart) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    char line[31];
    std::snprintf(line, sizeof line, "W %dA%c |E|%-21s", i / 26, 'A' + i % 26, "X");
    lines.push_back(line);
  }
  DatabaseText text = database_text(lines);
  // Lines of 32 bytes after a header line of 23: with block size 638 the midpoint of the
  // first window is the line feed at the end of line 9.
  ASSERT_EQ(text.starts[1] - text.starts[0], 32);
  int32_t low = text.starts[0];
  int32_t high = low + 638;
  int32_t mid = (low + high) / 2;
  ASSERT_EQ(mid, text.starts[10] - 1);
  write("tarvo1.dat", text.bytes);
  write("tarvo1x.dat", std::string(2, '\0') + little_endian_16(4) + little_endian_16(1) +
                           std::string(4, '\0') + little_endian_16(638) + std::string(2, '\0') +
                           "0   ");
  open_database(run_, format::Database::kCallsign);
  FileLines database_lines(database_file(run_, format::Database::kCallsign));
  const IndexSearchResult block = search_callsign_index(run_, "W 0AK ");
  ASSERT_EQ(block.status, IndexSearchResult::kBlockChosen);
  SearchWindow window;
  ASSERT_TRUE(setup_window(database_lines, block.block_offset, block.header.block_size, window));
  EXPECT_EQ(window.low, low);
  EXPECT_EQ(window.high, high);
  EXPECT_EQ(window.probe, text.starts[10]);
  EXPECT_TRUE(bisect_window(callsign_search_key("W 0AK "), database_lines, window));
  const SearchOutcome outcome =
      scan_first_match(callsign_search_key("W 0AK "), database_lines, window);
  EXPECT_EQ(outcome.status, SearchStatus::kFound);
  EXPECT_EQ(outcome.offset, text.starts[10]);
  database_file(run_, format::Database::kCallsign).close();
}

}  // namespace
}  // namespace keldrun
