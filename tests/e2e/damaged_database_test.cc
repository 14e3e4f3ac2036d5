// SPDX-License-Identifier: MIT
// End-to-end runs of the four searches through the built door on databases made with
// keldrun-admin build and then damaged the ways a hand edit or a cut copy damages them: a
// line that ends in a line feed alone (its CR missing or inside the line), a bisection probe with
// no line, bytes at the end that no line end closes, and a Ctrl-Z inside the file. Each is reported
// as a damaged database (message 36, message 27, status 0) and the stored state is kept; a Ctrl-Z
// as the file's last byte only ends the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "door_test.h"
#include "generated_call.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::generated_call;
using testing::RunResult;
using testing::state_file_bytes;

constexpr int kPeople = 12;
const char kDamaged[] = "<36>\n<27>\n";

std::string last_name(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "L%03d", i);
  return name;
}

// Person i: the first three share ZIP code 12345, the others have codes of their own.
std::string zip_of(int i) {
  return i < 3 ? "12345" : std::to_string(20000 + i);
}

std::string record_line(int i) {
  return generated_call(i) + "|E|" + last_name(i) + "|F|Q|1 MAIN ST|TOWN|ST|" + zip_of(i) +
         "||||||";
}

// The ZIP list line of person i, column by column.
std::string zip_list_line(int i) {
  char line[100];
  const std::string call = (generated_call(i) + "      ").substr(0, 6);
  const std::string name = "F Q " + last_name(i) + " ";
  std::snprintf(line, sizeof line, "%6.6s  %1.1s  %-26.26s %-23.23s %-16.16s\n", call.c_str(), "E",
                name.c_str(), "1 MAIN ST", "TOWN");
  return line;
}

// One search as a user starts it: the database it reads, the stored state and the typed
// words of a key that is present and of one that sorts after every line.
struct Search {
  const char* file;
  int16_t menu_state;
  const char* state_code;
  std::vector<std::string> present;
  std::vector<std::string> after_last;
  const char* absent_out;  // what the key after every line prints on an undamaged database
};

const Search kSearches[] = {
    {"db/tarvo1.dat", MENU_CALLSIGN, "", {generated_call(5)}, {"ZZ9ZZZ"}, "<30>\n<5>\n"},
    {"db/tarvo2.dat", MENU_LAST_NAME, "", {"L005"}, {"ZZ"}, "<32>\n<7>\n"},
    {"db/tarvo3.dat", MENU_ZIP, "", {"20005"}, {"99999"}, "<35>\n<17>\n"},
    {"db/tarvo4.dat", MENU_CITY, "ST", {"TOWN"}, {"ZZZZ"}, "<35>\n<21>\n"},
};

// The start offsets of the lines of a database text.
std::vector<int32_t> line_starts(const std::string& bytes) {
  std::vector<int32_t> starts = {0};
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
  }
  return starts;
}

// The first probe of a search on a file that is one block: the window runs from the second
// line to the end of the file, and the probe is the first line that begins after its middle.
int32_t first_probe(const std::string& bytes) {
  const std::vector<int32_t> starts = line_starts(bytes);
  const int32_t low = starts[1];
  const int32_t middle = (low + static_cast<int32_t>(bytes.size())) / 2;
  for (int32_t start : starts) {
    if (start > middle) return start;
  }
  return -1;
}

// The start of the line that holds `text`.
int32_t line_with(const std::string& bytes, const std::string& text) {
  const size_t at = bytes.find(text);
  return at == std::string::npos ? -1 : static_cast<int32_t>(bytes.rfind('\n', at) + 1);
}

class DamagedDatabase : public testing::DoorTest {
 protected:
  void SetUp() override {
    std::vector<std::string> lines;
    for (int i = 0; i < kPeople; ++i) lines.push_back(record_line(i));
    build(lines);
  }

  // Stores the state the search starts from.
  void start(const Search& search) {
    SessionState state;
    state.menu_state = search.menu_state;
    std::snprintf(state.state_code, sizeof state.state_code, "%s", search.state_code);
    stored_ = state_file_bytes(state);
    door_.set_state_bytes(stored_);
  }

  // The run must report a damaged database and leave the stored state as it was.
  void expect_damaged(const Search& search, const std::vector<std::string>& words) {
    start(search);
    RunResult r = type(words);
    EXPECT_EQ(r.out, kDamaged) << search.file << " " << words[0];
    EXPECT_EQ(r.status, 0) << search.file << " " << words[0];
    EXPECT_EQ(door_.state_bytes(), stored_) << search.file << " " << words[0];
  }

  std::string stored_;
};

TEST_F(DamagedDatabase, EverySearchAnswersOnTheUndamagedFiles) {
  for (const Search& search : kSearches) {
    start(search);
    RunResult found = type(search.present);
    EXPECT_EQ(found.status, 1) << search.file;
    EXPECT_EQ(found.out.find("<36>"), std::string::npos) << search.file;
    start(search);
    EXPECT_EQ(type(search.after_last).out, search.absent_out) << search.file;
  }
}

// A line ending in a line feed alone would make every later offset one byte short: the next
// list line would lose its first character. The line is damage when a page or search reads
// it.
TEST_F(DamagedDatabase, LineEndingInALineFeedAloneIsDamage) {
  std::string zip = door_.read_file("db/tarvo3.dat");
  const int32_t second = line_with(zip, std::string("|") + last_name(1) + "|");
  ASSERT_GT(second, 0);
  const size_t cr = zip.find("\r\n", static_cast<size_t>(second));
  zip.erase(cr, 1);
  door_.write_file("db/tarvo3.dat", zip);
  // The search finds the first of the three 12345 lines; its page reads the second.
  start(kSearches[2]);
  RunResult r = type({"12345"});
  EXPECT_EQ(r.out, zip_list_line(0) + kDamaged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored_);
  // A search whose scan reads it.
  expect_damaged(kSearches[2], {"20004"});

  // The same in the call-sign database, on the line of the call sign looked up.
  std::string calls = door_.read_file("db/tarvo1.dat");
  const int32_t target = line_with(calls, std::string("|") + last_name(5) + "|");
  calls.erase(calls.find("\r\n", static_cast<size_t>(target)), 1);
  door_.write_file("db/tarvo1.dat", calls);
  expect_damaged(kSearches[0], {generated_call(5)});
}

// A line whose CR stands inside it and that ends in a line feed alone has as many bytes as a
// sound one, so no offset drifts; but the door would show it with a field cut short at the
// CR. It is damage too, when a page or a search reads it.
TEST_F(DamagedDatabase, LineWithItsCrInsideIsDamage) {
  // Moves the CR of the line holding `marker` to just after the line's first "|E".
  auto move_cr_inside = [](std::string& bytes, const std::string& marker) {
    const int32_t start = line_with(bytes, marker);
    ASSERT_GT(start, 0);
    bytes.erase(bytes.find("\r\n", static_cast<size_t>(start)), 1);
    bytes.insert(bytes.find("|E", static_cast<size_t>(start)) + 2, "\r");
  };
  std::string zip = door_.read_file("db/tarvo3.dat");
  move_cr_inside(zip, std::string("|") + last_name(1) + "|");
  door_.write_file("db/tarvo3.dat", zip);
  start(kSearches[2]);
  RunResult r = type({"12345"});
  EXPECT_EQ(r.out, zip_list_line(0) + kDamaged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(door_.state_bytes(), stored_);

  std::string calls = door_.read_file("db/tarvo1.dat");
  move_cr_inside(calls, std::string("|") + last_name(5) + "|");
  door_.write_file("db/tarvo1.dat", calls);
  expect_damaged(kSearches[0], {generated_call(5)});
}

// On a database that keeps the line rule the first probe of a bisection pass always has a
// whole line. A NUL byte there, or the end of the file inside an over-long last line, used to
// end the search in silence (the ZIP search printed only its prompt).
TEST_F(DamagedDatabase, ProbeWithoutALineIsDamage) {
  for (const Search& search : kSearches) {
    const std::string bytes = door_.read_file(search.file);
    ASSERT_GE(bytes.size() - static_cast<size_t>(line_starts(bytes)[1]), 512u);  // bisected
    std::string nul = bytes;
    nul[static_cast<size_t>(first_probe(bytes)) + 2] = '\0';
    door_.write_file(search.file, nul);
    expect_damaged(search, search.present);

    // The last line loses its CR LF and grows until it holds the first probe: the read there
    // meets the end of the file.
    const std::vector<int32_t> starts = line_starts(bytes);
    const int32_t last = starts.back();
    std::string unended;
    for (size_t grow = 0; grow < 512; ++grow) {
      unended = bytes.substr(0, bytes.size() - 2) + std::string(grow, 'Z');
      if (first_probe(unended) == last) break;
    }
    ASSERT_EQ(first_probe(unended), last) << search.file;
    // Over-long, and the door's read of 512 bytes there reaches the end of the file.
    ASSERT_GE(unended.size() - static_cast<size_t>(last), 256u);
    ASSERT_LT(unended.size() - static_cast<size_t>(last), 512u);
    door_.write_file(search.file, unended);
    expect_damaged(search, search.present);
    door_.write_file(search.file, bytes);
  }
}

// The scan after the bisection reads whole lines to the end of the file: a last line without
// its line end is damage too, where the search used to end in silence.
TEST_F(DamagedDatabase, LastLineWithoutItsLineEndIsDamage) {
  for (const Search& search : kSearches) {
    const std::string bytes = door_.read_file(search.file);
    door_.write_file(search.file, bytes.substr(0, bytes.size() - 2));
    expect_damaged(search, search.after_last);
    door_.write_file(search.file, bytes);
  }
}

// A Ctrl-Z with bytes after it ended the text for a search that read up to it, while a page
// that seeks past it read on: a read that meets it is damage. As the file's last byte it only
// ends the text.
TEST_F(DamagedDatabase, ControlZInsideTheFileIsDamage) {
  for (const Search& search : kSearches) {
    const std::string bytes = door_.read_file(search.file);
    std::string inside = bytes;
    inside[bytes.find(
        "MAIN", static_cast<size_t>(line_with(bytes, std::string("|") + last_name(8) + "|")))] =
        '\x1A';
    door_.write_file(search.file, inside);
    expect_damaged(search, search.after_last);

    door_.write_file(search.file, bytes + "\x1A");
    start(search);
    RunResult r = type(search.after_last);
    EXPECT_EQ(r.out, search.absent_out) << search.file;
    EXPECT_EQ(r.status, 1) << search.file;
    start(search);
    EXPECT_EQ(type(search.present).status, 1) << search.file;
    door_.write_file(search.file, bytes);
  }
  // The empty list after a last name that sorts after every line begins at the Ctrl-Z.
  const std::string names = door_.read_file("db/tarvo2.dat");
  door_.write_file("db/tarvo2.dat", names + "\x1A");
  start(kSearches[1]);
  EXPECT_EQ(type({"ZZ"}).out, "<32>\n<7>\n");
  EXPECT_EQ(door_.state().list_pos, static_cast<int32_t>(names.size()));
}

}  // namespace
}  // namespace keldrun
