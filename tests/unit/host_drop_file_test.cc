// SPDX-License-Identifier: MIT
// Reading DOOR32.SYS and DOOR.SYS drop files, and the session name and record number the
// host runs the door with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/drop_file.h"

namespace keldrun {
namespace {

using tools::host::DropFileLayout;
using tools::host::DropFileUser;

class DropFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own (mkdtemp), so that two runs of the suite at once never share it.
    char pattern[] = "/tmp/keldrun-dropfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the lines with CR LF ends under `name`; returns the path.
  std::string write(const std::string& name, const std::vector<std::string>& lines,
                    const char* end = "\r\n") {
    std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << end;
    return path;
  }

  // A DOOR32.SYS: record, real name, handle, node.
  std::vector<std::string> door32(const std::string& record, const std::string& real,
                                  const std::string& handle, const std::string& node) {
    return {"2", "5", "38400", "Board 1.0", record, real, handle, "100", "60", "1", node};
  }

  // A DOOR.SYS of `count` lines with the given node, full name, record and handle.
  std::vector<std::string> door_sys(std::size_t count, const std::string& node,
                                    const std::string& name, const std::string& record,
                                    const std::string& handle = "") {
    std::vector<std::string> lines(count, "x");
    lines[0] = "COM0:";
    lines[3] = node;
    lines[9] = name;
    lines[25] = record;
    if (count >= 36) lines[35] = handle;
    return lines;
  }

  std::filesystem::path dir_;
};

TEST_F(DropFile, Door32SysGivesHandleRecordAndNode) {
  DropFileUser user;
  std::string error;
  ASSERT_TRUE(tools::host::read_drop_file(
      write("door32.sys", door32("42", "Émile Zola", "Zed Ham", "3")), user, error))
      << error;
  EXPECT_EQ(user.layout, DropFileLayout::kDoor32Sys);
  EXPECT_EQ(user.name, "Zed Ham");
  EXPECT_EQ(user.record, 42);
  EXPECT_EQ(user.node, 3);
  EXPECT_EQ(tools::host::session_name_for(user), "ZEDHAM_42-3");
  EXPECT_EQ(tools::host::door_record_for(user), 41);
  // No handle: the real name; LF ends and an upper-case file name read the same.
  ASSERT_TRUE(tools::host::read_drop_file(
      write("DOOR32.SYS", door32("7", "Émile Zola", " ", "1"), "\n"), user, error))
      << error;
  EXPECT_EQ(user.name, "Émile Zola");
  EXPECT_EQ(tools::host::session_name_for(user), "EMILEZOL_7-1");
}

TEST_F(DropFile, ConnectionTimeLeftAndRealName) {
  DropFileUser user;
  std::string error;
  // Line 1 = 2: the socket of line 2; line 9: the minutes left; line 6: the real name.
  ASSERT_TRUE(tools::host::read_drop_file(
      write("door32.sys", door32("42", "Emile Zola", "Zed Ham", "3")), user, error))
      << error;
  EXPECT_TRUE(user.socket);
  EXPECT_EQ(user.socket_handle, 5);
  EXPECT_EQ(user.minutes_left, 60);
  EXPECT_EQ(user.real_name, "Emile Zola");
  // Blanks around the connection type and the handle are the board's, not the value's.
  std::vector<std::string> padded = door32("42", "Emile Zola", "Zed Ham", "3");
  padded[0] = " 2  ";
  padded[1] = "  7 ";
  ASSERT_TRUE(tools::host::read_drop_file(write("door32.sys", padded), user, error)) << error;
  EXPECT_TRUE(user.socket);
  EXPECT_EQ(user.socket_handle, 7);
  // Local and serial connections are standard input and output; a time left that is no
  // number sets no limit; no real name: the handle.
  std::vector<std::string> local = door32("1", " ", "Zed Ham", "1");
  local[0] = "0";
  local[1] = "not read";
  local[8] = "unlimited";
  ASSERT_TRUE(tools::host::read_drop_file(write("door32.sys", local), user, error)) << error;
  EXPECT_FALSE(user.socket);
  EXPECT_EQ(user.minutes_left, 0);
  EXPECT_EQ(user.real_name, "Zed Ham");
  // DOOR.SYS: minutes on line 19, the full name on line 10; never a socket.
  std::vector<std::string> door_sys_lines = door_sys(52, "1", "Ann Lee", "5", "Sparky");
  door_sys_lines[18] = " 45 ";
  ASSERT_TRUE(tools::host::read_drop_file(write("DOOR.SYS", door_sys_lines), user, error)) << error;
  EXPECT_FALSE(user.socket);
  EXPECT_EQ(user.minutes_left, 45);
  EXPECT_EQ(user.real_name, "Ann Lee");
}

TEST_F(DropFile, DoorSysShortAndLongForms) {
  DropFileUser user;
  std::string error;
  ASSERT_TRUE(tools::host::read_drop_file(write("door.sys", door_sys(31, "2", "Ann Lee", "5")),
                                          user, error))
      << error;
  EXPECT_EQ(user.layout, DropFileLayout::kDoorSys);
  EXPECT_EQ(user.name, "Ann Lee");
  EXPECT_EQ(user.record, 5);
  EXPECT_EQ(user.node, 2);
  EXPECT_EQ(tools::host::session_name_for(user), "ANNLEE_5-2");
  ASSERT_TRUE(tools::host::read_drop_file(
      write("DOOR.SYS", door_sys(52, "4", "Ann Lee", "5", "Sparky")), user, error))
      << error;
  EXPECT_EQ(user.name, "Sparky");
  // Another file name: the layout comes from the number of lines.
  ASSERT_TRUE(tools::host::read_drop_file(write("caller.txt", door_sys(52, "4", "A", "9", "B")),
                                          user, error));
  EXPECT_EQ(user.layout, DropFileLayout::kDoorSys);
  ASSERT_TRUE(
      tools::host::read_drop_file(write("caller.txt", door32("9", "A", "B", "0")), user, error));
  EXPECT_EQ(user.layout, DropFileLayout::kDoor32Sys);
}

TEST_F(DropFile, BadFilesAreNamedWithTheLine) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string error;  // after the path
  } cases[] = {
      {"door32.sys", {"0", "0", "0"}, ": 3 lines; a DOOR32.SYS has 11"},
      {"door32.sys", door32("0", "A", "B", "1"),
       ":5: the user record number must be a number from 1 to 5965233, not '0'"},
      {"door32.sys", door32("x1", "A", "B", "1"), ":5: the user record number must be"},
      {"door32.sys", door32("  x1 ", "A", "B", "1"),
       ":5: the user record number must be a number from 1 to 5965233, not 'x1'"},
      {"door32.sys", door32("   ", "A", "B", "1"),
       ":5: the user record number must be a number from 1 to 5965233, not ''"},
      {"door32.sys", door32("1", "A", "B", "-1"),
       ":11: the node number must be a number from 0 to 65535, not '-1'"},
      {"door.sys", door_sys(30, "1", "A", "1"), ": 30 lines; a DOOR.SYS has 31 or more"},
      {"door.sys", door_sys(31, "1", "A", ""), ":26: the user record number must be"},
  };
  for (const Case& c : cases) {
    DropFileUser user;
    std::string error;
    std::string path = write(c.name, c.lines);
    EXPECT_FALSE(tools::host::read_drop_file(path, user, error)) << c.error;
    EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
  }
  DropFileUser user;
  std::string error;
  EXPECT_FALSE(tools::host::read_drop_file((dir_ / "none.sys").string(), user, error));
  EXPECT_EQ(error, (dir_ / "none.sys").string() + ": cannot be opened: No such file or directory");
}

TEST(DropFileSessionName, SafeBoundedAndNeverShared) {
  struct Case {
    std::string name;
    long long record, node;
    std::string session;
  } cases[] = {
      {"../../etc/passwd", 1, 1, "ETCPASSW_1-1"},
      {"a\\b:c\x01"
       "d",
       2, 0, "ABCD_2-0"},
      {"   ", 3, 1, "U_3-1"},
      {"", 3, 1, "U_3-1"},
      {"Straße", 4, 1, "STRASSE_4-1"},
      {"\xC9mile", 5, 1, "EMILE_5-1"},  // Latin-1 rather than UTF-8
      {"日本", 6, 1, "U_6-1"},
      {"W1AW-2", 7, 9, "W1AW2_7-9"},
  };
  for (const Case& c : cases) {
    DropFileUser user;
    user.name = c.name;
    user.record = c.record;
    user.node = c.node;
    std::string session = tools::host::session_name_for(user);
    EXPECT_EQ(session, c.session) << c.name;
    for (char ch : session) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')
          << session;
    }
  }
  // Users whose names make the same letters differ in their record numbers; one user on two
  // nodes gets two names.
  std::set<std::string> names;
  for (long long record : {10, 11}) {
    for (long long node : {1, 2}) {
      DropFileUser user;
      user.name = "Same Name";
      user.record = record;
      user.node = node;
      names.insert(tools::host::session_name_for(user));
    }
  }
  EXPECT_EQ(names.size(), 4u);
}

}  // namespace
}  // namespace keldrun
