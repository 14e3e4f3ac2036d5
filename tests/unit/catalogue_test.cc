// SPDX-License-Identifier: MIT
// Printing messages and labels from a catalogue file, with macro expansion.
#include "session/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "end_process_guard.h"
#include "session/door_run.h"
#include "session/session_context.h"
#include "stdout_capture.h"

namespace keldrun {
namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kd-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void use(const std::string& text) {
    std::string path = dir_ + "/cat.txt";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(run_.catalogue.open_file(path.c_str()));
  }
  std::string dir_;
  DoorRun run_{testing::fail_unexpected_end};
  testing::StdoutCapture capture_;
};

TEST_F(CatalogueTest, BlocksAndLabelsAreCountedAcrossComments) {
  use("# heading comment\r\nJanuary\r\nFebruary ; the second month\r\nthird\r\n"
      ";\r\nmessage two\r\n\r\nstill two\r\n#\r\n #not a comment\r\n");
  run_.catalogue.print_message(2);
  EXPECT_EQ(capture_.take(), "message two\n\nstill two\n");
  run_.catalogue.print_message(3);
  EXPECT_EQ(capture_.take(), " #not a comment\n");
  run_.catalogue.print_message(1);
  EXPECT_EQ(capture_.take(), "January\nFebruary ; the second month\nthird\n");
  run_.catalogue.print_message(40);
  EXPECT_EQ(capture_.take(), "");
  run_.catalogue.print_label(2);
  EXPECT_EQ(capture_.take(), "February  ");
  run_.catalogue.print_label(4);
  EXPECT_EQ(capture_.take(), "message two ");
  run_.catalogue.print_label(99);
  EXPECT_EQ(capture_.take(), "");
}

TEST_F(CatalogueTest, Macros) {
  SessionContext& context = run_.context;
  std::snprintf(context.host_text_c, sizeof context.host_text_c, "Host $V");
  std::snprintf(context.user_text_i, sizeof context.user_text_i, "Ann");
  std::snprintf(context.user_text_u, sizeof context.user_text_u, "QX1ZZ");
  std::snprintf(context.host_text_v, sizeof context.host_text_v, "v");
  std::snprintf(context.host_text_o, sizeof context.host_text_o, "o");
  run_.catalogue.expand_macros("$c|$I|$U|$V|$O|$$|$C|$i|$W|$x|end$");
  // Macro values are not expanded again.
  EXPECT_EQ(capture_.take(), "Host $V|Ann|QX1ZZ|v|o|$|||\n||end");
  use("a\r\n;\r\nfirst $\r\nsecond\r\n");
  run_.catalogue.print_message(2);
  EXPECT_EQ(capture_.take(), "first second\n");
}

TEST_F(CatalogueTest, LongLinesAreReadInPieces) {
  std::string long_line(300, 'x');
  use("label\r\n;\r\n" + long_line + "\r\n");
  run_.catalogue.print_label(3);  // the second piece of the long line counts as the third line
  EXPECT_EQ(capture_.take(), std::string(45, 'x') + " ");
}

// A text printed again (a full display prints its captions for every record) is the same
// bytes each time, with its macros expanded as they are at that print: also a block whose
// long line is read in pieces with a "$" ending the first piece, and the block that the end
// of the file closes. Another catalogue opened then prints its own texts.
TEST_F(CatalogueTest, TextsPrintedAgainAreTheSameBytes) {
  std::string piece_with_dollar = std::string(254, 'p') + "$";  // 255 bytes: one piece
  use("first label ; comment\r\nuser $U\r\nthird\r\n;\r\nblock two\r\n$U said\r\n" +
      piece_with_dollar + "Vend\r\n#\r\nlast block\r\nat the end");
  SessionContext& context = run_.context;
  for (int round = 0; round < 3; ++round) {
    std::snprintf(context.user_text_u, sizeof context.user_text_u, "%s",
                  round < 2 ? "QX1ZZ" : "W1AW");
    const std::string user = round < 2 ? "QX1ZZ" : "W1AW";
    run_.catalogue.print_label(1);
    EXPECT_EQ(capture_.take(), "first label  ") << round;
    run_.catalogue.print_label(2);
    EXPECT_EQ(capture_.take(), "user " + user + " ") << round;
    run_.catalogue.print_message(2);
    EXPECT_EQ(capture_.take(), "block two\n" + user + " said\n" + std::string(254, 'p') + "Vend\n")
        << round;
    run_.catalogue.print_message(3);
    EXPECT_EQ(capture_.take(), "last block\nat the end") << round;
    run_.catalogue.print_message(4);
    EXPECT_EQ(capture_.take(), "") << round;
  }
  use("other label\r\n;\r\nother block\r\n");
  run_.catalogue.print_label(1);
  EXPECT_EQ(capture_.take(), "other label ");
  run_.catalogue.print_message(2);
  EXPECT_EQ(capture_.take(), "other block\n");
}

}  // namespace
}  // namespace keldrun
