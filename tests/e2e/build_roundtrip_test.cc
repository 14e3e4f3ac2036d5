// SPDX-License-Identifier: MIT
// A generated records file with common last names, shared ZIP codes and cross-references is
// built in several index blocks, passes check, and every line is found by its key through the
// engine's own search; the door itself shows a record and follows a cross-reference.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "end_process_guard.h"
#include "engine/database.h"
#include "engine/search_window.h"
#include "platform/file.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "session/session_state.h"
#include "split_text.h"

namespace keldrun {
namespace {

using testing::DoorFixture;

// Deterministic records: call signs of every shape, a few very common last names, a few
// hundred ZIP and postal codes, lower case here and there, and some cross-references.
std::string generated_records(int count) {
  static const char* kLast[] = {"SMITH", "SMITHERS", "SMITHERSON", "VAN DYKE",     "VAN",
                                "VANCE", "JOHNSON",  "O'BRIEN",    "WASHINGTONIAN"};
  static const char* kFirst[] = {"JOHN", "MARY", "", "ZED", "ANN"};
  static const char* kCities[] = {"AUSTIN", "SAN ANTONIO", "NEWTON", "TORONTO",
                                  "A CITY WITH A NAME LONGER THAN THIRTY-EIGHT CHARACTERS"};
  static const char* kStates[] = {"TX", "CT", "ON"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  std::string text;
  std::set<std::string> calls;
  std::vector<std::string> list;
  while (static_cast<int>(list.size()) < count) {
    std::string call(1, static_cast<char>('A' + next(26)));
    if (next(2)) call += static_cast<char>('A' + next(26));
    call += static_cast<char>('0' + next(10));
    for (uint32_t n = 1 + next(3); n > 0; --n) call += static_cast<char>('A' + next(26));
    if (!calls.insert(call).second) continue;
    list.push_back(call);
    if (list.size() > 10 && next(20) == 0) {
      text += call + "|:|" + list[next(10)] + "\n";
      continue;
    }
    std::string last = next(3) == 0 ? std::string(1, static_cast<char>('A' + next(26))) + "NAME" +
                                          std::to_string(next(400))
                                    : kLast[next(9)];
    char zip[8];
    std::snprintf(zip, sizeof zip, "%05u", next(300) * 7);
    std::string line = (next(10) == 0 ? std::string("w").append(call, 1) : call) + "|E|" + last +
                       "|" + kFirst[next(5)] + "|Q|" + std::to_string(next(9999)) + " ELM ST|" +
                       kCities[next(5)] + "|" + kStates[next(3)] + "|" +
                       (next(8) == 0 ? "k1a0b1" : zip) + "|note|60032|96150|93150||";
    text += line + (next(2) ? "\r\n" : "\n");
  }
  return text;
}

// The engine's search for `key` in `database`: the offset found, 0 when nothing was found,
// -1 for any other outcome.
int32_t engine_search(DoorRun& run_, format::Database database, const std::string& key) {
  SessionState state;
  std::strncpy(state.last_name, key.c_str(), 20);
  SearchKey search{database, key.c_str(), nullptr};
  if (database == format::Database::kName) search = name_search_key(state);
  const SearchOutcome outcome = search_database(run_, search);
  switch (outcome.status) {
    case SearchStatus::kFound:
      return outcome.offset;
    case SearchStatus::kAbsent:
    case SearchStatus::kEndOfFile:
      return 0;
    default:
      return -1;
  }
}

TEST(BuildRoundTrip, EveryLineIsFoundByItsKey) {
  DoorFixture door;
  testing::RunResult built =
      door.build_directory(generated_records(6000), {"--block-size", "1500"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find("block size 1500"), std::string::npos) << built.out;
  testing::RunResult checked = door.admin({"check", door.path("db")});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(checked.err, "");

  DoorRun run_{testing::fail_unexpected_end};
  std::snprintf(run_.context.database_dir, kPathRoom, "%s/", door.path("db").c_str());
  const format::Database kDatabases[] = {format::Database::kCallsign, format::Database::kName,
                                         format::Database::kZip, format::Database::kCity};
  for (format::Database database : kDatabases) {
    std::string text =
        door.read_file(std::string("db/") + format::database_format(database).text_file);
    // Lines and their offsets; the first line is not a record.
    std::vector<std::pair<int32_t, std::string>> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      lines.emplace_back(static_cast<int32_t>(at), text.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_GT(lines.size(), 5000u);
    std::map<std::string, int32_t> first_offset;  // the first line that carries each key
    int searched = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> f = testing::split_text(lines[i].second, '|');
      std::string key;
      switch (database) {
        case format::Database::kCallsign:
          key = lines[i].second.substr(0, 6);
          break;
        case format::Database::kName:
          key = f[2].substr(0, 20);
          break;
        case format::Database::kZip:
          key = f[8].substr(0, 6);
          break;
        case format::Database::kCity:
          key = (f[7] + f[6].substr(0, 38)).substr(0, 40);
          break;
      }
      first_offset.emplace(key, lines[i].first);
      if (database == format::Database::kName) {
        // A last name matches every line that begins with it: the first such line counts.
        for (size_t j = 1; j <= i; ++j) {
          if (testing::split_text(lines[j].second, '|')[2].rfind(key, 0) == 0) {
            first_offset[key] = lines[j].first;
            break;
          }
        }
        if (i > 1 && testing::split_text(lines[i - 1].second, '|')[2].substr(0, 20) == key)
          continue;
      } else if (first_offset[key] != lines[i].first) {
        continue;  // one search a key
      }
      ++searched;
      EXPECT_EQ(engine_search(run_, database, key), first_offset[key])
          << format::database_format(database).text_file << " line " << i + 1 << " key " << key;
    }
    EXPECT_GT(searched, 10);
  }
}

TEST(BuildRoundTrip, TheDoorShowsARecordAndFollowsACrossReference) {
  DoorFixture door;
  const std::string records =
      "w1aw|A|Doe|Jane|Q|12 Elm St|Newton|ct|06111||||||\n"
      "K1ABC|:|w1aw\r\n" +
      generated_records(3000);
  ASSERT_EQ(door.build_directory(records, {"--block-size", "2000"}).status, 0);
  SessionState state;
  state.menu_state = 1;  // the call-sign prompt
  for (const char* typed : {"W1AW", "K1ABC"}) {
    door.set_state(state);
    testing::RunResult run = door.run("QX1ZZ", "1", {typed});
    EXPECT_EQ(run.status, 1) << typed << run.out;
    EXPECT_NE(run.out.find("JANE Q DOE"), std::string::npos) << typed << run.out;
    EXPECT_EQ(run.out.find("<30>"), std::string::npos) << typed << run.out;
    EXPECT_EQ(run.out.find("<31>") != std::string::npos, std::string(typed) == "K1ABC") << run.out;
  }
}

}  // namespace
}  // namespace keldrun
