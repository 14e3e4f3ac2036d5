// SPDX-License-Identifier: MIT
// The host's line editing for a caller in character mode: what is echoed, what reaches the
// door, and how each kind of line end ends exactly one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/line_editor.h"

namespace keldrun {
namespace {

using tools::host::LineEditor;

struct Typed {
  std::string echo;
  std::vector<std::string> lines;
  std::string left;  // typed into the line not yet ended
};

// Feeds the keys one byte at a time. A finished line is fetched as soon as take() reports it,
// before the next byte, so that type-ahead such as the "W1" after "C\r" starts a new line. The
// echo of the whole run gathers in one string.
Typed type_into(LineEditor& editor, const std::string& keys) {
  Typed typed;
  for (char key : keys) {
    if (editor.take(static_cast<unsigned char>(key), typed.echo)) {
      typed.lines.push_back(editor.take_line());
    }
  }
  typed.left = editor.typed();
  return typed;
}

TEST(LineEditor, EchoEditAndLineEnds) {
  // The keys are a std::string, not a literal pointer, because the CR NUL case holds two NUL bytes
  // and needs its explicit length of 6.
  struct Case {
    const char* what;
    std::string keys;
    std::string echo;
    std::vector<std::string> lines;
    std::string left;
  } cases[] = {
      {"CR", "W1AW\r", "W1AW\r\n", {"W1AW"}, ""},
      {"CR LF is one line", "C\r\nM\r\n", "C\r\nM\r\n", {"C", "M"}, ""},
      {"CR NUL is one line", std::string("C\r\0M\r\0", 6), "C\r\nM\r\n", {"C", "M"}, ""},
      {"LF alone", "C\nM\n", "C\r\nM\r\n", {"C", "M"}, ""},
      {"CR CR is two lines", "\r\r", "\r\n\r\n", {"", ""}, ""},
      {"LF CR is two lines", "\n\r", "\r\n\r\n", {"", ""}, ""},
      {"BS erases on the screen", "W1AX\bW\r", "W1AX\b \bW\r\n", {"W1AW"}, ""},
      {"DEL erases too",
       "AB\x7f\x7f"
       "C\r",
       "AB\b \b\b \bC\r\n",
       {"C"},
       ""},
      {"erasing an empty line shows nothing",
       "\b\x7f"
       "A",
       "A",
       {},
       "A"},
      {"other control bytes are dropped",
       "W\x01"
       "1\tAW\x03\r",
       "W1AW\r\n",
       {"W1AW"},
       ""},
      {"cursor keys' sequences are dropped whole",
       "W\x1b[A1\x1bOB\x1b[1;5CAW\r",
       "W1AW\r\n",
       {"W1AW"},
       ""},
      {"a UTF-8 character is erased whole",
       "Jos\xc3\xa9\bE\r",
       "Jos\xc3\xa9\b \bE\r\n",
       {"JosE"},
       ""},
      {"a Latin-1 letter is one byte", "Jos\xe9\b\r", "Jos\xe9\b \b\r\n", {"Jos"}, ""},
      {"type-ahead stays for the next line", "C\rW1", "C\r\nW1", {"C"}, "W1"},
  };
  for (const Case& c : cases) {
    // A new editor for each case keeps a half-read line end or escape sequence from reaching the
    // next one. No case types a line near the 81 it is given.
    LineEditor editor(81);
    Typed typed = type_into(editor, c.keys);
    EXPECT_EQ(typed.echo, c.echo) << c.what;
    EXPECT_EQ(typed.lines, c.lines) << c.what;
    EXPECT_EQ(typed.left, c.left) << c.what;
  }
}

TEST(LineEditor, ALineIsKeptToTheRoomAndTheRestIsRefusedWithABell) {
  LineEditor editor(4);
  // With room for 4, "ABCD" is echoed and E and F get a bell each. The backspace then erases D,
  // which frees one place, so G fits and the line ends as "ABCG".
  Typed typed = type_into(editor, "ABCDEF\bG\r");
  EXPECT_EQ(typed.echo, "ABCD\a\a\b \bG\r\n");
  ASSERT_EQ(typed.lines.size(), 1u);
  EXPECT_EQ(typed.lines[0], "ABCG");
}

}  // namespace
}  // namespace keldrun
