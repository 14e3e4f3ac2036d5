// SPDX-License-Identifier: MIT
// The shipped message catalogues: their layout (19 labels, messages 2 to 39, DOS line ends),
// the commands each prompt and help text names against the commands each menu state
// offers, and the door's output when it runs with each of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door_fixture.h"

namespace keldrun::testing {
namespace {

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(KELDRUN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The catalogue split the way the door reads it: comment lines separate blocks, every
// other line belongs to the block it stands in. Line ends are stripped.
struct Catalogue {
  std::vector<std::vector<std::string>> blocks;  // blocks[0] is block 1
  std::vector<std::string> text_lines;           // all non-comment lines, in order
};

Catalogue parse_catalogue(const std::string& bytes) {
  Catalogue catalogue;
  bool in_block = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 2;
    if (!line.empty() && (line[0] == '#' || line[0] == ';')) {
      in_block = false;
      continue;
    }
    if (!in_block) catalogue.blocks.emplace_back();
    in_block = true;
    catalogue.blocks.back().push_back(line);
    catalogue.text_lines.push_back(line);
  }
  return catalogue;
}

// The macro expansion of the door, with the fixture's host and user values.
std::string expand(const std::string& text) {
  const std::map<char, std::string> values = {{'c', "Test Host"}, {'I', "Tester"}, {'O', "O-text"},
                                              {'U', "QX1ZZ"},     {'V', "V-text"}, {'W', "\n"},
                                              {'$', "$"}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') {
      out += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;
    auto found = values.find(text[++i]);
    if (found != values.end()) out += found->second;
  }
  return out;
}

std::string message_text(const Catalogue& catalogue, size_t n) {
  std::string text;
  for (const std::string& line : catalogue.blocks.at(n - 1)) text += line + "\n";
  return expand(text);
}

const char* const kCatalogues[] = {"data/catalogues/english.cat", "data/catalogues/spanish.cat"};

class CatalogueFile : public ::testing::TestWithParam<const char*> {};

TEST_P(CatalogueFile, HasNineteenLabelsAndMessagesTwoToThirtyNineInDosText) {
  std::string bytes = read_source_file(GetParam());
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
    }
    if (c == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
    }
    EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << "byte " << int(c) << " at " << i;
  }
  ASSERT_TRUE(bytes.ends_with("\r\n"));
  Catalogue catalogue = parse_catalogue(bytes);
  ASSERT_EQ(catalogue.blocks.size(), 39u);
  ASSERT_EQ(catalogue.blocks[0].size(), 19u);
  for (size_t n = 2; n <= 39; ++n) {
    bool has_text = false;
    for (const std::string& line : catalogue.blocks[n - 1]) has_text |= !line.empty();
    EXPECT_TRUE(has_text) << "message " << n << " is empty";
  }
  for (const std::string& line : catalogue.text_lines) {
    EXPECT_LT(line.size(), 80u) << line;
    // Only the macros of the door; anything else would silently drop two characters.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == '$') {
        EXPECT_NE(std::string("cIOUVW$").find(line[++i]), std::string::npos) << line;
      }
    }
  }
  for (size_t n = 1; n <= 19; ++n) {
    const std::string& label = catalogue.blocks[0][n - 1];
    EXPECT_FALSE(label.empty()) << "label " << n;
    EXPECT_EQ(label.find_first_of(";#"), std::string::npos) << "label " << n << " is cut";
  }
}

// Every prompt keeps the cursor on its line: its last line ends with "$".
TEST_P(CatalogueFile, PromptsEndOnTheTypingLine) {
  Catalogue catalogue = parse_catalogue(read_source_file(GetParam()));
  ASSERT_EQ(catalogue.blocks.size(), 39u);
  for (int n : {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}) {
    const std::string& last = catalogue.blocks[n - 1].back();
    EXPECT_TRUE(last.ends_with(": $")) << "prompt " << n << ": " << last;
  }
  for (int n : {2,  4,  6,  8,  10, 12, 16, 18, 20, 22, 24, 26,
                27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39}) {
    EXPECT_FALSE(catalogue.blocks[n - 1].back().ends_with("$")) << "message " << n;
  }
}

// A letter stands as a command in a text when it is a word of its own (or "?" / "?/H").
std::set<std::string> command_words(const std::vector<std::string>& lines) {
  std::set<std::string> found;
  static const std::regex word(R"((^|[ ,/])([ABCFHMNSZ?])(?=$|[ ,/]))");
  for (const std::string& line : lines) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word);
         it != std::sregex_iterator(); ++it) {
      found.insert((*it)[2]);
    }
  }
  return found;
}

struct StateCommands {
  const char* state;
  int prompt;
  int help;
  const char* offered;  // letters that do something in the state, other than message 28
};

// The commands of each state with a prompt of its own (MENU_INITIAL takes every line).
const StateCommands kStates[] = {
    {"MENU_MAIN", 3, 4, "CNSZ?HFMB"},         {"MENU_CALLSIGN", 5, 6, "NSZ?HFMB"},
    {"MENU_LAST_NAME", 7, 8, "CSZ?HFMB"},     {"MENU_LAST_NAME_MORE", 9, 10, "ACNSZ?HFMB"},
    {"MENU_FIRST_NAME", 11, 12, "CNSZ?HFMB"}, {"MENU_FIRST_NAME_MORE", 13, 12, "ACNSZ?HFMB"},
    {"MENU_STATE", 21, 22, "CNZ?HFMB"},       {"MENU_CITY", 23, 24, "CNSZ?HFMB"},
    {"MENU_CITY_MORE", 25, 26, "ACNSZ?HFMB"}, {"MENU_ZIP", 17, 18, "CNS?HFMB"},
    {"MENU_ZIP_MORE", 19, 20, "ACNSZ?HFMB"},
};

TEST_P(CatalogueFile, PromptsAndHelpsNameExactlyTheOfferedCommands) {
  Catalogue catalogue = parse_catalogue(read_source_file(GetParam()));
  ASSERT_EQ(catalogue.blocks.size(), 39u);
  for (const StateCommands& state : kStates) {
    std::set<std::string> offered;
    for (const char* c = state.offered; *c != '\0'; ++c) offered.insert(std::string(1, *c));
    // The prompt names every offered command and no other.
    EXPECT_EQ(command_words(catalogue.blocks[state.prompt - 1]), offered) << state.state;
    // The help names every offered command (its prose may use "A" as a word).
    std::set<std::string> in_help = command_words(catalogue.blocks[state.help - 1]);
    for (const std::string& c : offered) {
      EXPECT_TRUE(in_help.count(c)) << state.state << " help lacks " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, CatalogueFile, ::testing::ValuesIn(kCatalogues));

// The door at counter 0 and with "?" in the main menu, once with each catalogue: the
// default through counted line 5, Spanish as language 1 through the user record.
struct DoorRun {
  const char* catalogue;
  const char* record;  // the fixture's INF.SYS: record 0 has language 0, record 1 language 1
  const char* user;
};

TEST(CatalogueInDoor, WelcomeMainPromptAndHelpWithEachCatalogue) {
  const DoorRun runs[] = {{"data/catalogues/english.cat", "0", "QX1ZZ"},
                          {"data/catalogues/spanish.cat", "1", "QX2AB"}};
  DoorFixture door;
  door.write_file("cat/english.cat", read_source_file("data/catalogues/english.cat"));
  door.write_file("cat/spanish.cat", read_source_file("data/catalogues/spanish.cat"));
  door.write_program_config(20, door.path("cat/spanish.cat") + "\r\n");
  door.write_file("cat/test.cat", read_source_file("data/catalogues/english.cat"));
  for (const DoorRun& run : runs) {
    SCOPED_TRACE(run.catalogue);
    Catalogue catalogue = parse_catalogue(read_source_file(run.catalogue));
    ASSERT_EQ(catalogue.blocks.size(), 39u);
    RunResult first = door.run(run.user, "0", {}, run.record);
    EXPECT_EQ(first.status, 1);
    std::string welcome = message_text(catalogue, 2);
    if (std::string(run.user) == "QX2AB") {
      // Record 1 of the fixture names the user Other with the call sign QX2AB.
      welcome = std::regex_replace(welcome, std::regex("Tester"), "Other");
      welcome = std::regex_replace(welcome, std::regex("QX1ZZ"), "QX2AB");
    }
    EXPECT_EQ(first.out, "KELDRUN.EXE Version 0.01\n\n" + welcome + message_text(catalogue, 3));

    RunResult help = door.run(run.user, "1", {"?"}, run.record);
    EXPECT_EQ(help.status, 1);
    std::string expected_help = message_text(catalogue, 4) + message_text(catalogue, 3);
    ASSERT_GE(help.out.size(), expected_help.size());
    EXPECT_TRUE(help.out.starts_with("KELDRUN.EXE Version 0.01 ")) << help.out;
    EXPECT_TRUE(help.out.ends_with(expected_help)) << help.out;

    RunResult unknown = door.run(run.user, "2", {"Q"}, run.record);
    EXPECT_EQ(unknown.out, message_text(catalogue, 28) + message_text(catalogue, 3));
  }
}

// A fatal report reads as one sentence: the path, message 29, message 27.
TEST(CatalogueInDoor, OpenFailureReportReadsAsASentence) {
  DoorFixture door;
  std::string english = read_source_file("data/catalogues/english.cat");
  door.write_file("cat/test.cat", english);
  door.remove("host/INF.SYS");
  RunResult run = door.run("QX1ZZ", "0");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, door.path("host/") +
                         "INF.SYS cannot be opened.\n"
                         "The directory cannot answer right now. Please tell the sysop.\n");
}

}  // namespace
}  // namespace keldrun::testing
