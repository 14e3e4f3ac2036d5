// SPDX-License-Identifier: MIT
// The platform layer: text-mode reading with raw offsets, and the DOS path mapping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_map.h"
#include "platform/process.h"
#include "platform/unnamed_file.h"

namespace keldrun::platform {
namespace {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kd-XXXXXX";
    root = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(root); }
  std::string write(const std::string& name, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
    std::ofstream(root + "/" + name, std::ios::binary) << content;
    return root + "/" + name;
  }
  std::string root;
};

TEST(TextFile, DropsCarriageReturnsAndStopsAtControlZ) {
  TempDir dir;
  std::string path = dir.write("t.txt", "ab\r\ncd\r\n\x1Atail");
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
  char buffer[32] = {};
  EXPECT_EQ(file_read(file, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "ab\ncd\n");
  EXPECT_EQ(file_tell(file), 8);  // raw offset of the Ctrl-Z
  EXPECT_EQ(file_read(file, buffer, sizeof buffer), 0);
  EXPECT_EQ(file_length(file), 13);
  ASSERT_TRUE(file_seek(file, 4));
  EXPECT_EQ(file_read(file, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "cd");
  file.close();
  EXPECT_FALSE(file_is_open(file));
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kBinary));
  EXPECT_EQ(file_read(file, buffer, sizeof buffer), 13);
}

TEST(TextFile, ReadLineStopsAfterTheLineFeed) {
  TempDir dir;
  std::string path = dir.write("t.txt", "ab\r\ncd\x1A\r\n");
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
  char buffer[8] = {};
  EXPECT_EQ(file_read_line(file, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "ab\n");
  EXPECT_EQ(file_tell(file), 4);
  EXPECT_EQ(file_read_line(file, buffer, 1), 1);  // the count bounds it as for file_read
  EXPECT_EQ(file_read_line(file, buffer, sizeof buffer), 1);  // Ctrl-Z ends the text
  EXPECT_EQ(buffer[0], 'd');
  EXPECT_EQ(file_read_line(file, buffer, sizeof buffer), 0);
}

TEST(TextFile, ReadLineOfEachLineShape) {
  struct Case {
    const char* text;
    size_t count;
    const char* delivered;
    int32_t tell;
  } cases[] = {
      {"ab\r\ncd", 16, "ab\n", 4},   {"a\rb\r\nX", 16, "ab\n", 5}, {"ab\nX", 16, "ab\n", 3},
      {"\r\nX", 16, "\n", 2},        {"ab\r\r\nX", 16, "ab\n", 5}, {"a\x1A\r\n", 16, "a", 1},
      {"ab\r\n\x1A", 16, "ab\n", 4}, {"abcdef\r\n", 4, "abcd", 4}, {"abc\r\nX", 4, "abc\n", 5},
      {"abc\r\nX", 3, "abc", 3},     {"\rab\r\n", 16, "ab\n", 5},  {"ab\r", 16, "ab", 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.write("t.txt", c.text);
    File file;
    ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
    char buffer[16] = {};
    long got = file_read_line(file, buffer, c.count);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), c.delivered)
        << testing::PrintToString(std::string(c.text)) << " count " << c.count;
    EXPECT_EQ(file_tell(file), c.tell) << testing::PrintToString(std::string(c.text));
  }
}

// Skipping a piece lands where file_gets would and tells its first byte; what it cannot
// tell from the window in use it leaves to file_gets.
TEST(TextFile, SkipWholeLineMovesAsGetsDoes) {
  struct Case {
    const char* text;
    int size;
    bool skipped;
    char first;
    int32_t tell;
  } cases[] = {
      {"ab\r\ncd", 16, true, 'a', 4}, {"\r\nX", 16, true, '\n', 2},
      {"\rab\r\n", 16, true, 'a', 5}, {"a\rb\r\n", 16, true, 'a', 5},
      {"ab\nX", 16, true, 'a', 3},    {"abcdef\r\n", 8, false, 0, 0},
      {"abcde\r\n", 8, true, 'a', 7}, {"a\x1A\r\n", 16, false, 0, 0},
      {"abc", 16, false, 0, 0},       {"", 16, false, 0, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.write("t.txt", c.text);
    File file;
    ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
    char first = 0;
    EXPECT_FALSE(file_skip_whole_line(file, c.size, first));  // nothing read yet: no window
    char byte;
    file_read(file, &byte, 1);  // reads the small file whole into its window
    ASSERT_TRUE(file_seek(file, 0));
    EXPECT_EQ(file_skip_whole_line(file, c.size, first), c.skipped)
        << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(first, c.first) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(file_tell(file), c.tell) << testing::PrintToString(std::string(c.text));
  }

  // Over a whole catalogue-like file, pieces skipped and pieces read end where fgets would
  // end them, with the same first bytes: the expected pieces come from reading the text a
  // byte at a time (CR bytes dropped, a piece ending after its line feed or its 255th byte).
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text += i % 7 == 0 ? "# comment\r\n" : "message line " + std::to_string(i) + "\r\n";
    if (i % 31 == 0) text += std::string(300, 'x') + "\r\n";  // longer than a piece
    if (i % 43 == 0) text += "a\rb\n";
  }
  struct Piece {
    size_t end;
    char first;
  };
  std::vector<Piece> expected;
  for (size_t at = 0; at < text.size();) {
    size_t delivered = 0;
    char first = 0;
    while (at < text.size() && delivered < 255) {
      const char c = text[at++];
      if (c == '\r') continue;
      if (delivered++ == 0) first = c;
      if (c == '\n') break;
    }
    if (delivered > 0) expected.push_back({at, first});
  }
  TempDir dir;
  std::string path = dir.write("c.txt", text);
  File skipping;
  ASSERT_TRUE(file_open_read(skipping, path.c_str(), FileMode::kText));
  int skipped = 0;
  for (const Piece& piece : expected) {
    char first = 0;
    if (file_skip_whole_line(skipping, 256, first)) {
      ++skipped;
    } else {
      char read[256];
      ASSERT_NE(file_gets(skipping, read, sizeof read), nullptr);
      first = read[0];
    }
    ASSERT_EQ(first, piece.first) << "piece ending at " << piece.end;
    ASSERT_EQ(file_tell(skipping), static_cast<int32_t>(piece.end));
  }
  char first = 0;
  EXPECT_FALSE(file_skip_whole_line(skipping, 256, first));
  EXPECT_GT(skipped, 150);
}

TEST(TextFile, GetsReadsPiecesLikeFgets) {
  TempDir dir;
  std::string path = dir.write("t.txt", "0123456789\r\nx");
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
  char piece[5];
  EXPECT_STREQ(file_gets(file, piece, sizeof piece), "0123");
  EXPECT_STREQ(file_gets(file, piece, sizeof piece), "4567");
  EXPECT_STREQ(file_gets(file, piece, sizeof piece), "89\n");
  EXPECT_STREQ(file_gets(file, piece, sizeof piece), "x");
  EXPECT_EQ(file_gets(file, piece, sizeof piece), nullptr);
}

// A large file of numbered lines "000000|...|\r\n", 32 raw bytes each.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[33];
    std::snprintf(line, sizeof line, "%06d|abcdefghijklmnopqrstuv|\r\n", i);
    text += line;
  }
  return text;
}

// Reads one 32-byte line of the file at each offset of `offsets` in binary mode and checks
// it against the text.
void expect_lines_at(File& file, const std::string& text, const std::vector<int32_t>& offsets) {
  for (int32_t at : offsets) {
    char raw[32];
    ASSERT_TRUE(file_seek(file, at));
    ASSERT_EQ(file_read(file, raw, sizeof raw), 32) << "at " << at;
    EXPECT_EQ(std::string(raw, 32), text.substr(static_cast<size_t>(at), 32)) << "at " << at;
  }
}

TEST(LargeFile, ScatteredReadsGiveTheFileBytesReadOrMapped) {
  TempDir dir;
  const std::string text = numbered_lines(20000);  // 640,000 bytes
  std::string path = dir.write("big.dat", text);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 40; ++i) offsets.push_back(((i * 7919) % 20000) * 32);
  offsets.push_back(0);
  offsets.push_back(static_cast<int32_t>(text.size()) - 32);

  File searched;
  ASSERT_TRUE(file_open_read(searched, path.c_str(), FileMode::kBinary));
  expect_lines_at(searched, text, offsets);
  EXPECT_TRUE(searched.is_mapped());  // after a few window reads
  char past_end[4];
  ASSERT_TRUE(file_seek(searched, static_cast<int32_t>(text.size())));
  EXPECT_EQ(file_read(searched, past_end, sizeof past_end), 0);

  File records;
  ASSERT_TRUE(file_open_read(records, path.c_str(), FileMode::kBinary, FileReads::kScattered));
  expect_lines_at(records, text, offsets);
  EXPECT_FALSE(records.is_mapped());
}

// A 640,000-byte file of numbered lines, far larger than the file buffer.
struct LargeTextFile {
  TempDir dir;
  const std::string text = numbered_lines(20000);
  const std::string path = dir.write("big.dat", text);
};

TEST(LargeFile, ReadAheadChangesNeitherPositionNorBytes) {
  const LargeTextFile big;
  const std::string& text = big.text;
  File file;
  ASSERT_TRUE(file_open_read(file, big.path.c_str(), FileMode::kBinary, FileReads::kScattered));
  ASSERT_TRUE(file_seek(file, 640));
  file_read_ahead(file, 320000, 8000);
  file_read_ahead(file, 320000, 100000);  // more than a window: nothing happens
  file_read_ahead(file, 639990, 8000);    // runs past the end of the file
  file_read_ahead(file, -5, 100);         // before the start: nothing happens
  EXPECT_EQ(file_tell(file), 640);
  expect_lines_at(file, text, {320000, 327968, 319968, 0, 639968, 320032});
}

// Files of a held directory come from it alone, a name in another case included, even after
// another directory has taken the held one's path.
TEST(HeldDirectory, FilesComeFromTheHeldDirectoryWhateverThePathNamesNow) {
  TempDir dir;
  dir.write("db/exact.dat", "held exact\n");
  dir.write("db/UPPER.DAT", "held upper\n");
  HeldDirectory held;
  BufferPool buffers;
  ASSERT_TRUE(held.hold((dir.root + "/db/").c_str(), Generation::kLive));
  std::filesystem::rename(dir.root + "/db", dir.root + "/db.old");
  dir.write("db/exact.dat", "new exact\n");
  dir.write("db/UPPER.DAT", "new upper\n");
  dir.write("db/only-new.dat", "new only\n");
  auto contents = [&](const std::string& name) {
    File file;
    if (!file.open_read((dir.root + "/db/" + name).c_str(), FileMode::kText, FileReads::kSearches,
                        held, buffers)) {
      return std::string("(not opened)");
    }
    char line[64] = {};
    file_gets(file, line, sizeof line);
    return std::string(line);
  };
  EXPECT_EQ(contents("exact.dat"), "held exact\n");
  EXPECT_EQ(contents("upper.dat"), "held upper\n");
  EXPECT_EQ(contents("only-new.dat"), "(not opened)");
  held.release();
  EXPECT_EQ(contents("upper.dat"), "new upper\n");  // by its path again, matched in case
}

TEST(LargeFile, HeldBytesAreTheWindowsBytesAndNothingElse) {
  const LargeTextFile big;
  const std::string& text = big.text;
  File file;
  ASSERT_TRUE(file_open_read(file, big.path.c_str(), FileMode::kBinary, FileReads::kScattered));
  int32_t available = -1;
  EXPECT_EQ(file_held_bytes(file, 320000, available), nullptr);  // nothing read yet
  EXPECT_EQ(available, 0);
  file_read_ahead(file, 320000, 8000);
  const unsigned char* held = file_held_bytes(file, 320100, available);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(available, 7900);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(held), 32), text.substr(320100, 32));
  // A second stretch goes to the other window; the first is still held there.
  file_read_ahead(file, 100000, 64);
  ASSERT_NE(file_held_bytes(file, 100000, available), nullptr);
  EXPECT_EQ(available, 64);
  held = file_held_bytes(file, 327999, available);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(available, 1);
  EXPECT_EQ(static_cast<char>(*held), text[327999]);
  EXPECT_EQ(file_held_bytes(file, 328000, available), nullptr);  // just past the stretch
  file_read_ahead(file, 639990, 8000);                           // past the end: 10 bytes held
  ASSERT_NE(file_held_bytes(file, 639990, available), nullptr);
  EXPECT_EQ(available, 10);

  // Text mode delivers other bytes than the raw ones, so it holds none out.
  File text_file;
  ASSERT_TRUE(file_open_read(text_file, big.path.c_str(), FileMode::kText, FileReads::kScattered));
  file_read_ahead(text_file, 320000, 8000);
  EXPECT_EQ(file_held_bytes(text_file, 320000, available), nullptr);
}

TEST(LargeFile, TextReadsOfAMappedFileDropCarriageReturns) {
  TempDir dir;
  const std::string text = numbered_lines(3000);
  std::string path = dir.write("big.txt", text);
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kText));
  char line[64];
  for (int i = 0; i < 12; ++i) {
    const int number = 2999 - i * 250;
    ASSERT_TRUE(file_seek(file, number * 32));
    ASSERT_NE(file_gets(file, line, sizeof line), nullptr);
    EXPECT_EQ(std::string(line), text.substr(static_cast<size_t>(number) * 32, 30) + "\n");
  }
  ASSERT_TRUE(file.is_mapped());
  ASSERT_TRUE(file_seek(file, 1500 * 32));
  EXPECT_STREQ(file_gets(file, line, sizeof line), "001500|abcdefghijklmnopqrstuv|\n");
  EXPECT_EQ(file_read_line(file, line, sizeof line), 31);
  EXPECT_EQ(std::string(line, 31), "001501|abcdefghijklmnopqrstuv|\n");
}

// Another program cutting a mapped file short: its lost pages read as the end of the file
// (as a read call past a shrunk file's end finds it), not as a crash.
TEST(LargeFile, AMappedFileCutShortReadsAsEnded) {
  const LargeTextFile big;
  const std::string& text = big.text;
  const std::string& path = big.path;
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kBinary));
  std::vector<int32_t> offsets;
  for (int i = 0; i < 12; ++i) offsets.push_back(i * 50000);
  expect_lines_at(file, text, offsets);
  ASSERT_TRUE(file.is_mapped());
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  char raw[32];
  ASSERT_TRUE(file_seek(file, 320000));
  EXPECT_EQ(file_read(file, raw, sizeof raw), 0);
  EXPECT_EQ(file_read(file, raw, sizeof raw), 0);
  ASSERT_TRUE(file_seek(file, 64));
  char line[64];
  EXPECT_EQ(file_gets(file, line, sizeof line), nullptr);
  // The file opens again (closed first) and reads as what it now is.
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kBinary));
  EXPECT_EQ(file_length(file), 0);
  EXPECT_EQ(file_read(file, raw, sizeof raw), 0);
}

// A small file mapped whole for searches in memory: up to the limit only; the search sees the
// file's bytes and its length, and one that meets a page the file has lost since (cut short
// under the run) ends with the result for a lost file; reads still work as before.
TEST(SmallFile, MappedWholeAndSearchedInMemory) {
  TempDir dir;
  const std::string content = "0123456789abcdefghij";
  const std::string path = dir.write("small.bin", content);
  File file;
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kBinary, FileReads::kScattered));
  EXPECT_EQ(
      file.search_mapped([](const void*, const unsigned char*, int32_t) { return 1; }, nullptr, -7),
      -7);  // not mapped
  EXPECT_FALSE(file.map_whole(19));
  EXPECT_FALSE(file.is_mapped());
  ASSERT_TRUE(file.map_whole(20));
  ASSERT_TRUE(file.is_mapped());
  EXPECT_TRUE(file.map_whole(20));  // mapped already
  const auto find_byte = [](const void* wanted, const unsigned char* bytes, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
      if (bytes[i] == *static_cast<const unsigned char*>(wanted)) return i;
    }
    return int32_t{-1};
  };
  const unsigned char letter_c = 'c';
  EXPECT_EQ(file.search_mapped(find_byte, &letter_c, -7), 12);
  const unsigned char absent = 'Z';
  EXPECT_EQ(file.search_mapped(find_byte, &absent, -7), -1);
  char raw[4] = {};
  ASSERT_TRUE(file_seek(file, 10));
  ASSERT_EQ(file_read(file, raw, 3), 3);
  EXPECT_EQ(std::string(raw, 3), "abc");
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(file.search_mapped(find_byte, &letter_c, -7), -7);
  // An empty file is not mapped.
  const std::string empty = dir.write("empty.bin", "");
  ASSERT_TRUE(file_open_read(file, empty.c_str(), FileMode::kBinary, FileReads::kScattered));
  EXPECT_FALSE(file.map_whole(20));
}

TEST(TextFile, DirectoriesAreNotFiles) {
  TempDir dir;
  File file;
  EXPECT_FALSE(file_open_read(file, dir.root.c_str(), FileMode::kBinary));
  EXPECT_FALSE(file_exists(dir.root.c_str()));
}

TEST(PathMap, BackslashesDrivesAndCase) {
  TempDir dir;
  dir.write("wp/VOXA_WP.NDX", "x");
  dir.write("Host/inf.sys", "x");
  setenv("KELDRUN_DRIVE_D", dir.root.c_str(), 1);
  char out[kMappedPathRoom];
  ASSERT_TRUE(map_path("D:\\WP\\voxa_wp.ndx", out, sizeof out));
  EXPECT_EQ(std::string(out), dir.root + "/wp/VOXA_WP.NDX");
  ASSERT_TRUE(map_path("d:\\HOST\\INF.SYS", out, sizeof out));
  EXPECT_EQ(std::string(out), dir.root + "/Host/inf.sys");
  // A file that does not exist yet keeps its name in the matched directory.
  ASSERT_TRUE(map_path("D:\\host\\NEW.TXT", out, sizeof out));
  EXPECT_EQ(std::string(out), dir.root + "/Host/NEW.TXT");
  unsetenv("KELDRUN_DRIVE_D");
  EXPECT_FALSE(map_path("D:\\WP\\VOXA_WP.NDX", out, sizeof out));
}

TEST(ReplaceFile, NewFileTakesThePlaceOfTheOldOne) {
  TempDir dir;
  std::string path = dir.write("state", std::string(98, 'a'));
  std::string old_name = dir.root + "/old";
  std::filesystem::create_hard_link(path, old_name);
  ASSERT_TRUE(replace_file(path.c_str(), std::string(98, 'b').data(), 98));
  // Never rewritten in place: a reader holding the old file still sees all of the old bytes.
  std::ifstream old_in(old_name), new_in(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old_in)), {}), std::string(98, 'a'));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(new_in)), {}), std::string(98, 'b'));
  // A file named in another case is the one replaced.
  std::string upper = dir.write("CASE", "x");
  ASSERT_TRUE(replace_file((dir.root + "/case").c_str(), "y", 1));
  std::ifstream upper_in(upper);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(upper_in)), {}), "y");
  EXPECT_FALSE(std::filesystem::exists(dir.root + "/case"));
  // Each replaced file keeps its previous bytes as its spare, and nothing else is left.
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.root)) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"state", "old", "CASE", ".state.keldrun-spare",
                                          ".CASE.keldrun-spare"}));
  std::ifstream spare_in(dir.root + "/.CASE.keldrun-spare");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(spare_in)), {}), "x");
}

// The caller's last word once the new file is in place: asked once, when the file already
// holds the new bytes; a refusal puts the old file back, on every way a file is replaced.
int gate_asked = 0;
bool gate_answer = false;
std::string gate_path;
std::string gate_saw;
bool count_and_answer() {
  ++gate_asked;
  std::ifstream in(gate_path);
  gate_saw.assign(std::istreambuf_iterator<char>(in), {});
  return gate_answer;
}

std::string contents_of(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplaceFile, RefusedAfterCommitPutsTheOldFileBack) {
  TempDir dir;
  std::string path = dir.write("state", "old");
  gate_path = path;
  for (bool answer : {false, true}) {
    gate_asked = 0;
    gate_answer = answer;
    EXPECT_EQ(replace_file(path.c_str(), "new", 3, count_and_answer), answer);
    EXPECT_EQ(gate_asked, 1);
    EXPECT_EQ(gate_saw, "new");
    EXPECT_EQ(contents_of(path), answer ? "new" : "old");
  }
  // A file that did not exist is removed again.
  gate_path = dir.root + "/fresh";
  gate_asked = 0;
  gate_answer = false;
  EXPECT_FALSE(replace_file(gate_path.c_str(), "x", 1, count_and_answer));
  EXPECT_EQ(gate_asked, 1);
  EXPECT_EQ(gate_saw, "x");
  EXPECT_FALSE(std::filesystem::exists(gate_path));
  // With the directory's lock held elsewhere the file goes through a new file: the same.
  gate_path = path;
  int held = open(dir.root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  gate_asked = 0;
  EXPECT_FALSE(replace_file(path.c_str(), "other", 5, count_and_answer));
  EXPECT_EQ(gate_asked, 1);
  EXPECT_EQ(gate_saw, "other");
  EXPECT_FALSE(replace_file((dir.root + "/fresh").c_str(), "y", 1, count_and_answer));
  close(held);
  EXPECT_EQ(contents_of(path), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.root + "/fresh"));
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.root)) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"state", ".state.keldrun-spare"}));
}

TEST(ReplaceFile, TheSpareTakesTheNextBytesAndTheFileNeverChangesInPlace) {
  TempDir dir;
  std::string path = dir.write("state", "first state, the longest");
  ASSERT_TRUE(replace_file(path.c_str(), "second", 6));
  // Held open across the next replacement: the file a reader opened keeps its bytes.
  std::ifstream held(path);
  ASSERT_TRUE(replace_file(path.c_str(), "3rd", 3));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(held)), {}), "second");
  std::ifstream now_in(path), spare_in(dir.root + "/.state.keldrun-spare");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(now_in)), {}), "3rd");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(spare_in)), {}), "second");
  // A spare that is not a regular file is never opened for writing (a FIFO would block):
  // the file is replaced through a new file instead.
  std::string fifo_dir = dir.root + "/f";
  std::filesystem::create_directory(fifo_dir);
  std::string other = dir.write("f/other", "old");
  ASSERT_EQ(mkfifo((fifo_dir + "/.other.keldrun-spare").c_str(), 0600), 0);
  ASSERT_TRUE(replace_file(other.c_str(), "new", 3));
  std::ifstream other_in(other);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(other_in)), {}), "new");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo_dir + "/.other.keldrun-spare"));
  // The directory's lock held by another program is never waited for: the file is replaced
  // through a new file, and the spare keeps its bytes.
  {
    int held = open(dir.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    int taken[2];
    ASSERT_EQ(pipe(taken), 0);
    pid_t child = fork();
    if (child == 0) {
      // Says so once the lock is held, then holds it until killed.
      char byte = flock(held, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(taken[1], &byte, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    ASSERT_GT(child, 0);
    close(held);
    close(taken[1]);
    char byte = 0;
    const bool locked = read(taken[0], &byte, 1) == 1 && byte == 'y';
    close(taken[0]);
    const bool replaced = locked && replace_file(path.c_str(), "3b", 2);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(locked);
    ASSERT_TRUE(replaced);
    std::ifstream locked_in(path), locked_spare(dir.root + "/.state.keldrun-spare");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(locked_in)), {}), "3b");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(locked_spare)), {}), "second");
  }
  // Nor is a spare that another name links to: the file behind that name keeps its bytes.
  std::string outside = dir.write("outside", "keep me");
  std::filesystem::remove(dir.root + "/.state.keldrun-spare");
  std::filesystem::create_hard_link(outside, dir.root + "/.state.keldrun-spare");
  ASSERT_TRUE(replace_file(path.c_str(), "4th", 3));
  std::ifstream outside_in(outside), fourth_in(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(outside_in)), {}), "keep me");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(fourth_in)), {}), "4th");
}

TEST(ReplaceFile, DirectoryNamedInAnotherCase) {
  TempDir dir;
  std::string existing = dir.write("Sub/STATE", "old");
  ASSERT_TRUE(replace_file((dir.root + "/sub/state").c_str(), "new", 3));
  std::ifstream in(existing);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "new");
  // A file not there yet is made in the directory as it is named on disk.
  ASSERT_TRUE(replace_file((dir.root + "/SUB/fresh").c_str(), "f", 1));
  EXPECT_TRUE(std::filesystem::exists(dir.root + "/Sub/fresh"));
  EXPECT_FALSE(std::filesystem::exists(dir.root + "/sub"));
  EXPECT_FALSE(std::filesystem::exists(dir.root + "/SUB"));
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.root + "/Sub")) ++entries;
  EXPECT_EQ(entries, 3u);  // STATE, its spare and fresh (a new file has none): nothing else
}

TEST(ReplaceFile, BareNameIsReplacedInTheWorkingDirectory) {
  TempDir dir;
  dir.write("state", "old");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.root);
  const bool replaced = replace_file("state", "new!", 4);
  std::filesystem::current_path(before);
  ASSERT_TRUE(replaced);
  std::ifstream in(dir.root + "/state"), spare_in(dir.root + "/.state.keldrun-spare");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "new!");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(spare_in)), {}), "old");
}

TEST(HiddenName, FitsWithItsNulOrIsRefusedEmpty) {
  struct Case {
    size_t room;
    bool fits;
  };
  // ".ab.x" is five characters: it needs six bytes.
  for (const Case& c :
       {Case{6, true}, Case{7, true}, Case{5, false}, Case{3, false}, Case{1, false}}) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(hidden_name_of("ab", ".x", out, c.room), c.fits) << c.room;
    EXPECT_STREQ(out, c.fits ? ".ab.x" : "") << c.room;
  }
}

TEST(ReplaceFile, WritesWholeFileAndRefusesDirectories) {
  TempDir dir;
  std::string path = dir.write("state", "old");
  ASSERT_TRUE(replace_file(path.c_str(), "new!", 4));
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "new!");
  EXPECT_FALSE(replace_file(dir.root.c_str(), "x", 1));
  EXPECT_FALSE(replace_file((dir.root + "/missing/dir/file").c_str(), "x", 1));
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.root)) ++entries;
  EXPECT_EQ(entries, 2u);  // the file and its spare
}

TEST(Clock, UtcYearOfSeconds) {
  // Seconds since 1970 and their UTC years, worked out by hand from the calendar.
  const struct {
    int64_t seconds;
    int year;
  } cases[] = {
      {0, 1970},          {-1, 1969},         {31535999, 1970},    {31536000, 1971},
      {946684799, 1999},  {946684800, 2000},  {951782400, 2000},   {978307199, 2000},
      {978307200, 2001},  {1797924715, 2026}, {1830297599, 2027},  {1830297600, 2028},
      {4102444799, 2099}, {4102444800, 2100}, {-2208988800, 1900}, {-2208988801, 1899},
  };
  for (const auto& c : cases) EXPECT_EQ(utc_year_of(c.seconds), c.year) << c.seconds;
}

}  // namespace
}  // namespace keldrun::platform
