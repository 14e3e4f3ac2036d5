// The platform layer: text-mode reading with raw offsets, and the DOS path mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "platform/path_map.h"
#include "platform/process.h"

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
  file_close(file);
  ASSERT_TRUE(file_open_read(file, path.c_str(), FileMode::kBinary));
  EXPECT_EQ(file_read(file, buffer, sizeof buffer), 13);
  file_close(file);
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
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.root)) ++entries;
  EXPECT_EQ(entries, 3u);  // state, old, CASE: no temporary file is left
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
  EXPECT_EQ(entries, 1u);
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
