// SPDX-License-Identifier: MIT
// Fault injection over every file the door reads or writes: each file in turn is missing,
// empty, cut short at several points, replaced by a directory, or filled with garbage, and the
// door is run on a line that makes it use that file. Each fault must give the report and exit
// status the door's failure rules name for it (open failure report, read failure report,
// the fixed texts before the catalogue is open, a damaged state, the white-pages notice, or
// an ordinary answer), and in every case the state file is either the one from before the run
// or a whole new 98-byte state: never lost, never half-written, no temporary file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "menu/menu.h"
#include "session/session_state.h"

namespace keldrun {
namespace {

using testing::DoorFixture;
using testing::RunResult;

enum class Fault { kMissing, kEmpty, kCut, kDirectory, kGarbage };

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::kMissing:
      return "missing";
    case Fault::kEmpty:
      return "empty";
    case Fault::kCut:
      return "cut";
    case Fault::kDirectory:
      return "directory";
    case Fault::kGarbage:
      break;
  }
  return "garbage";
}

// What the run must answer.
enum class Expect {
  kOpenReport,        // `path` " " message 29, message 27; status 0
  kIndexReadReport,   // message 36, `path` " \n", message 27; status 0
  kReadReport,        // message 36, message 27; status 0
  kConfigReport,      // "Configuration file  cannot be opened.\n\n"; status 0
  kPageSizeReport,    // "Configuration file " `path` ": page size \"\" is not ..."; status 0
  kCatalogueReport,   // "Cannot open " `path`; status 0
  kFixedTextReport,   // one of the two fixed texts, whatever path it names; status 0
  kSomeOpenReport,    // an open failure report, whatever path it names; status 0
  kDamagedState,      // nothing at all; status 2
  kBaseline,          // exactly what the run prints without the fault; status 1
  kNoWhitePagesLine,  // the baseline with the white-pages line given as message 37; status 1
  kAnswer,            // some answer and the prompt of the state; status 1
  kAnswerOrReport,    // kAnswer, or a fatal report closed by message 27 with status 0
};

// One way of using the files: the stored state and the typed line.
struct Exercise {
  int16_t menu_state;
  const char* state_code;  // for the city search
  std::vector<std::string> words;
  const char* prompt;  // the prompt of the state the run ends in
};

const Exercise kCallsign{MENU_CALLSIGN, "", {"W1AW"}, "<5>\n"};
const Exercise kLastName{MENU_LAST_NAME, "", {"SMITH"}, "<11>\n"};
const Exercise kZip{MENU_ZIP, "", {"06111"}, "<17>\n"};
const Exercise kCity{MENU_CITY, "CT", {"NEWINGTON"}, "<21>\n"};

struct Case {
  const char* file;  // relative to the fixture root
  Fault fault;
  int64_t cut;  // kCut: bytes kept; a negative count is taken from the end of the file
  Expect expect;
  const Exercise* exercise = &kCallsign;
  const char* path = nullptr;  // the path in the report; nullptr: the file's own full path
};

constexpr const char* kConfig = "door/KELDRUN.CFG";
constexpr const char* kHostConfig = "host/HOST.CFG";
constexpr const char* kUsers = "host/INF.SYS";
constexpr const char* kCatalogue = "cat/test.cat";
constexpr const char* kState = "state/QX1ZZ";
constexpr const char* kWpIndex = "host/wp/VOXA_WP.NDX";
constexpr const char* kWpRecords = "host/wp/VOXA_WP.DAT";

const Case kCases[] = {
    // Program configuration: before the catalogue is open, only the fixed texts.
    {kConfig, Fault::kMissing, 0, Expect::kConfigReport},
    {kConfig, Fault::kDirectory, 0, Expect::kConfigReport},
    // Too few values: no page size.
    {kConfig, Fault::kEmpty, 0, Expect::kPageSizeReport},
    {kConfig, Fault::kCut, 10, Expect::kPageSizeReport},
    {kConfig, Fault::kCut, -4, Expect::kCatalogueReport, &kCallsign, "@/cat/test.c"},
    {kConfig, Fault::kCut, -2, Expect::kBaseline},  // only the last line end is gone
    {kConfig, Fault::kGarbage, 0, Expect::kFixedTextReport},
    // Host configuration: line 5 names the directory of INF.SYS.
    {kHostConfig, Fault::kMissing, 0, Expect::kOpenReport},
    {kHostConfig, Fault::kDirectory, 0, Expect::kOpenReport},
    {kHostConfig, Fault::kEmpty, 0, Expect::kOpenReport, &kCallsign, "INF.SYS"},
    {kHostConfig, Fault::kCut, 20, Expect::kOpenReport, &kCallsign, "INF.SYS"},
    {kHostConfig, Fault::kGarbage, 0, Expect::kSomeOpenReport},
    // INF.SYS: a record past the end is no failure.
    {kUsers, Fault::kMissing, 0, Expect::kOpenReport},
    {kUsers, Fault::kDirectory, 0, Expect::kOpenReport},
    {kUsers, Fault::kEmpty, 0, Expect::kBaseline},
    {kUsers, Fault::kCut, 100, Expect::kBaseline},
    {kUsers, Fault::kCut, 359, Expect::kBaseline},
    {kUsers, Fault::kGarbage, 0, Expect::kBaseline},
    // The catalogue: once open, a short or damaged one only prints less.
    {kCatalogue, Fault::kMissing, 0, Expect::kCatalogueReport},
    {kCatalogue, Fault::kDirectory, 0, Expect::kCatalogueReport},
    {kCatalogue, Fault::kEmpty, 0, Expect::kAnswer},
    {kCatalogue, Fault::kCut, 40, Expect::kAnswer},
    {kCatalogue, Fault::kCut, -7, Expect::kAnswer},
    {kCatalogue, Fault::kGarbage, 0, Expect::kAnswer},
    // The state file, read at every run after the first.
    {kState, Fault::kMissing, 0, Expect::kOpenReport},
    {kState, Fault::kDirectory, 0, Expect::kOpenReport},
    {kState, Fault::kEmpty, 0, Expect::kDamagedState},
    {kState, Fault::kCut, 1, Expect::kDamagedState},
    {kState, Fault::kCut, 50, Expect::kDamagedState},
    {kState, Fault::kCut, 97, Expect::kDamagedState},
    {kState, Fault::kGarbage, 0, Expect::kDamagedState},
    // The four databases and their indexes, each through the search that reads it.
    {"db/tarvo1.dat", Fault::kMissing, 0, Expect::kOpenReport},
    {"db/tarvo1.dat", Fault::kDirectory, 0, Expect::kOpenReport},
    {"db/tarvo1.dat", Fault::kEmpty, 0, Expect::kAnswerOrReport},
    {"db/tarvo1.dat", Fault::kCut, 30, Expect::kAnswerOrReport},
    {"db/tarvo1.dat", Fault::kCut, 200, Expect::kAnswerOrReport},
    {"db/tarvo1.dat", Fault::kCut, -3, Expect::kAnswerOrReport},
    {"db/tarvo1.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport},
    {"db/tarvo1x.dat", Fault::kMissing, 0, Expect::kOpenReport},
    {"db/tarvo1x.dat", Fault::kDirectory, 0, Expect::kOpenReport},
    {"db/tarvo1x.dat", Fault::kEmpty, 0, Expect::kIndexReadReport},
    {"db/tarvo1x.dat", Fault::kCut, 9, Expect::kIndexReadReport},
    {"db/tarvo1x.dat", Fault::kCut, 15, Expect::kIndexReadReport},
    {"db/tarvo1x.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport},
    {"db/tarvo2.dat", Fault::kMissing, 0, Expect::kOpenReport, &kLastName},
    {"db/tarvo2.dat", Fault::kDirectory, 0, Expect::kOpenReport, &kLastName},
    {"db/tarvo2.dat", Fault::kEmpty, 0, Expect::kAnswerOrReport, &kLastName},
    {"db/tarvo2.dat", Fault::kCut, 150, Expect::kAnswerOrReport, &kLastName},
    {"db/tarvo2.dat", Fault::kCut, -3, Expect::kAnswerOrReport, &kLastName},
    {"db/tarvo2.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kLastName},
    {"db/tarvo2x.dat", Fault::kMissing, 0, Expect::kOpenReport, &kLastName},
    {"db/tarvo2x.dat", Fault::kDirectory, 0, Expect::kOpenReport, &kLastName},
    {"db/tarvo2x.dat", Fault::kEmpty, 0, Expect::kReadReport, &kLastName},
    {"db/tarvo2x.dat", Fault::kCut, 15, Expect::kReadReport, &kLastName},
    {"db/tarvo2x.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kLastName},
    {"db/tarvo3.dat", Fault::kMissing, 0, Expect::kOpenReport, &kZip},
    {"db/tarvo3.dat", Fault::kDirectory, 0, Expect::kOpenReport, &kZip},
    {"db/tarvo3.dat", Fault::kEmpty, 0, Expect::kAnswerOrReport, &kZip},
    {"db/tarvo3.dat", Fault::kCut, 150, Expect::kAnswerOrReport, &kZip},
    {"db/tarvo3.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kZip},
    {"db/tarvo3x.dat", Fault::kMissing, 0, Expect::kOpenReport, &kZip},
    {"db/tarvo3x.dat", Fault::kEmpty, 0, Expect::kIndexReadReport, &kZip},
    {"db/tarvo3x.dat", Fault::kCut, 15, Expect::kIndexReadReport, &kZip},
    {"db/tarvo3x.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kZip},
    {"db/tarvo4.dat", Fault::kMissing, 0, Expect::kOpenReport, &kCity},
    {"db/tarvo4.dat", Fault::kDirectory, 0, Expect::kOpenReport, &kCity},
    {"db/tarvo4.dat", Fault::kEmpty, 0, Expect::kAnswerOrReport, &kCity},
    {"db/tarvo4.dat", Fault::kCut, 150, Expect::kAnswerOrReport, &kCity},
    {"db/tarvo4.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kCity},
    {"db/tarvo4x.dat", Fault::kMissing, 0, Expect::kOpenReport, &kCity},
    {"db/tarvo4x.dat", Fault::kEmpty, 0, Expect::kIndexReadReport, &kCity},
    {"db/tarvo4x.dat", Fault::kCut, 15, Expect::kIndexReadReport, &kCity},
    {"db/tarvo4x.dat", Fault::kGarbage, 0, Expect::kAnswerOrReport, &kCity},
    // The host's white pages: never fatal, message 37 instead of the line.
    {kWpIndex, Fault::kMissing, 0, Expect::kNoWhitePagesLine},
    {kWpIndex, Fault::kDirectory, 0, Expect::kNoWhitePagesLine},
    {kWpIndex, Fault::kEmpty, 0, Expect::kNoWhitePagesLine},
    {kWpIndex, Fault::kCut, 5, Expect::kNoWhitePagesLine},
    {kWpIndex, Fault::kGarbage, 0, Expect::kAnswer},
    {kWpRecords, Fault::kMissing, 0, Expect::kNoWhitePagesLine},
    {kWpRecords, Fault::kDirectory, 0, Expect::kNoWhitePagesLine},
    {kWpRecords, Fault::kEmpty, 0, Expect::kNoWhitePagesLine},
    {kWpRecords, Fault::kCut, 100, Expect::kNoWhitePagesLine},
    {kWpRecords, Fault::kGarbage, 0, Expect::kNoWhitePagesLine},
};

const char* const kRecords[] = {
    "W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111|ARRL|98001|99120|27001|CLUB|",
    "K1ABC|G|SMITH|ANNE|L|1 ELM ST|NEWINGTON|CT|06111||95100|00200|25100||",
    "KA2DEF|G|SMITH|JOHN|Q|2 OAK AVE|BUFFALO|NY|14201||96050|01050|26050||",
    "N2XYZ|T|SMITH|JANE||3 PINE RD|BUFFALO|NY|14202||97010|02010|27010||",
    "VE3ABC|A|TREMBLAY|MARC|J|4 RUE PRINCIPALE|OTTAWA|ON|K1A0B1||99300|03300|29300||",
    "W6QQ|E|VAN DYKE|DICK|V|6 SUNSET BLVD|LOS ANGELES|CA|90028||90001|00001|20001||",
    "WA1XYZ|:|W1AW",
};

std::string state_bytes_for(const Exercise& exercise) {
  SessionState state;
  state.menu_state = exercise.menu_state;
  std::snprintf(state.state_code, sizeof state.state_code, "%s", exercise.state_code);
  return testing::state_file_bytes(state);
}

// Deterministic garbage: every byte value, CR, LF and Ctrl-Z among them.
std::string garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& byte : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<char>(x & 0xFF);
  }
  bytes[0] = static_cast<char>(0xFF);  // a menu state outside 0 to 11 when read as one
  bytes[1] = static_cast<char>(0x7F);
  return bytes;
}

// The test installation: databases built from kRecords with small blocks (several index
// entries each) and a white-pages line for W1AW, made once and copied into each fixture.
void build_files(const DoorFixture& door) {
  std::string text;
  for (const char* line : kRecords) text += std::string(line) + "\n";
  door.write_file("records.txt", text);
  RunResult built =
      door.admin({"build", "--block-size", "128", door.path("records.txt"), door.path("db")});
  ASSERT_EQ(built.status, 0) << built.err;
  door.write_file("wp.txt", "W1AW|ARRL headquarters\n");
  RunResult wp = door.admin({"whitepages", door.path("wp.txt"), door.path("host")});
  ASSERT_EQ(wp.status, 0) << wp.err;
}

void install(const DoorFixture& door) {
  static DoorFixture built;
  static bool done = false;
  if (!done) {
    build_files(built);
    done = true;
  }
  namespace fs = std::filesystem;
  for (const char* dir : {"db", "host/wp"}) {
    fs::copy(built.path(dir), door.path(dir),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

void apply(const DoorFixture& door, const Case& c) {
  const std::string original = door.read_file(c.file);
  switch (c.fault) {
    case Fault::kMissing:
      door.remove(c.file);
      break;
    case Fault::kEmpty:
      door.write_file(c.file, "");
      break;
    case Fault::kCut: {
      int64_t keep = c.cut >= 0 ? c.cut : static_cast<int64_t>(original.size()) + c.cut;
      ASSERT_GE(keep, 0);
      ASSERT_LT(static_cast<size_t>(keep), original.size()) << c.file;
      door.write_file(c.file, original.substr(0, static_cast<size_t>(keep)));
      break;
    }
    case Fault::kDirectory:
      door.remove(c.file);
      std::filesystem::create_directories(door.path(c.file));
      break;
    case Fault::kGarbage:
      door.write_file(c.file, garbage(original.size() < 98 ? 98 : original.size()));
      break;
  }
}

// The path as the door names it in a report: "@" stands for the fixture root.
std::string report_path(const DoorFixture& door, const Case& c) {
  if (c.path == nullptr) return door.path(c.file);
  std::string path = c.path;
  if (!path.empty() && path[0] == '@') path = door.root() + path.substr(1);
  return path;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool is_fixed_text_report(const std::string& out) {
  return out.rfind("Cannot open ", 0) == 0 || out.rfind("Configuration file ", 0) == 0;
}

// The prompt message of each menu state.
std::string prompt_of(int16_t menu_state) {
  static const int kPrompts[] = {3, 5, 7, 9, 11, 13, 15, 21, 23, 25, 17, 19};
  if (menu_state < MENU_MAIN || menu_state > MENU_ZIP_MORE) return "(no state)";
  return std::string("<").append(std::to_string(kPrompts[menu_state])) + ">\n";
}

int16_t stored_menu_state(const std::string& bytes) {
  if (bytes.size() != static_cast<size_t>(kStateFileSize)) return -1;
  return testing::state_from_file_bytes(bytes).menu_state;
}

bool is_whole_state(const std::string& bytes) {
  if (bytes.size() != static_cast<size_t>(kStateFileSize)) return false;
  SessionState state = testing::state_from_file_bytes(bytes);
  return state.menu_state >= MENU_MAIN && state.menu_state <= MENU_ZIP_MORE;
}

TEST(FaultInjection, EveryFileEveryFault) {
  // Without a fault each exercise answers; these outputs are the baselines.
  std::vector<std::pair<const Exercise*, RunResult>> baselines;
  {
    DoorFixture door;
    install(door);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    for (const Exercise* e : {&kCallsign, &kLastName, &kZip, &kCity}) {
      door.set_state_bytes(state_bytes_for(*e));
      RunResult r = door.run("QX1ZZ", "1", e->words);
      ASSERT_EQ(r.status, 1) << r.out;
      ASSERT_TRUE(ends_with(r.out, e->prompt)) << r.out;
      baselines.emplace_back(e, r);
    }
  }
  const std::string& call_display = baselines[0].second.out;
  const std::string wp_line = "L18 ARRL headquarters\n";
  ASSERT_NE(call_display.find(wp_line), std::string::npos) << call_display;

  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + fault_name(c.fault) + " " + std::to_string(c.cut));
    DoorFixture door;  // a fresh installation for every case
    install(door);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Exercise& e = *c.exercise;
    std::string before = state_bytes_for(e);
    door.set_state_bytes(before);
    apply(door, c);
    if (c.file == std::string(kState)) before = door.exists(kState) ? door.state_bytes() : "";
    const bool state_was_directory = c.file == std::string(kState) && c.fault == Fault::kDirectory;

    RunResult r = door.run("QX1ZZ", "1", e.words);
    std::string baseline;
    for (const auto& [exercise_of, result] : baselines) {
      if (exercise_of == &e) baseline = result.out;
    }

    const std::string path = report_path(door, c);
    switch (c.expect) {
      case Expect::kOpenReport:
        EXPECT_EQ(r.out, path + " <29>\n<27>\n");
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kIndexReadReport:
        EXPECT_EQ(r.out, "<36>\n" + path + " \n<27>\n");
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kReadReport:
        EXPECT_EQ(r.out, "<36>\n<27>\n");
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kConfigReport:
        EXPECT_EQ(r.out, "Configuration file  cannot be opened.\n\n");
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kPageSizeReport:
        EXPECT_EQ(r.out, "Configuration file " + path +
                             ": page size \"\" is not a number from 2 to 1000.\n\n");
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kCatalogueReport:
        EXPECT_EQ(r.out, "Cannot open " + path);
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kFixedTextReport:
        EXPECT_TRUE(is_fixed_text_report(r.out)) << r.out;
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kSomeOpenReport:
        EXPECT_TRUE(ends_with(r.out, " <29>\n<27>\n")) << r.out;
        EXPECT_EQ(r.status, 0);
        break;
      case Expect::kDamagedState:
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
        break;
      case Expect::kBaseline:
        EXPECT_EQ(r.out, baseline);
        EXPECT_EQ(r.status, 1);
        break;
      case Expect::kNoWhitePagesLine: {
        std::string expected = call_display;
        expected.replace(expected.find(wp_line), wp_line.size(), "<37>\n");
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, 1);
        break;
      }
      case Expect::kAnswer:
        EXPECT_EQ(r.status, 1) << r.out;
        if (c.file != std::string(kCatalogue)) {
          EXPECT_TRUE(ends_with(r.out, prompt_of(stored_menu_state(door.state_bytes())))) << r.out;
        }
        break;
      case Expect::kAnswerOrReport:
        // Damaged data can change the answer, but it is an answer that ends with the prompt of
        // the state stored, or a report.
        if (r.status == 1) {
          EXPECT_TRUE(ends_with(r.out, prompt_of(stored_menu_state(door.state_bytes())))) << r.out;
        } else {
          EXPECT_EQ(r.status, 0) << r.out;
          EXPECT_TRUE(ends_with(r.out, "<27>\n")) << r.out;
        }
        break;
    }

    // The state file: a whole new state after an answer, otherwise exactly what it was.
    if (state_was_directory) {
      EXPECT_TRUE(std::filesystem::is_directory(door.path(kState)));
    } else if (r.status == 1) {
      EXPECT_TRUE(is_whole_state(door.state_bytes()));
    } else {
      EXPECT_EQ(door.exists(kState) ? door.state_bytes() : "", before);
    }
    for (const auto& entry : std::filesystem::directory_iterator(door.path("state"))) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(name == "QX1ZZ" || name == ".QX1ZZ.keldrun-spare")
          << name << " left in the state directory";
    }
  }
}

// The state file as the door writes it: a missing state directory is reported before anything
// is printed, and a directory where the state file belongs is left as it is, at the start of
// a session and on every later state change.
TEST(FaultInjection, StateFileThatCannotBeWritten) {
  DoorFixture door;
  door.remove("state/QX1ZZ");
  std::filesystem::create_directories(door.path("state/QX1ZZ"));
  RunResult fresh = door.run("QX1ZZ", "0");
  EXPECT_EQ(fresh.out, door.path("state/QX1ZZ") + " <29>\n<27>\n");
  EXPECT_EQ(fresh.status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(door.path("state/QX1ZZ")));

  door.remove("state");
  fresh = door.run("QX1ZZ", "0");
  EXPECT_EQ(fresh.out, door.path("state/QX1ZZ") + " <29>\n<27>\n");
  EXPECT_EQ(fresh.status, 0);
  EXPECT_FALSE(door.exists("state"));
}

}  // namespace
}  // namespace keldrun
