// The compaction of a stored call sign into its written form, blank-filled on the right.
#include "display/record_display.h"

namespace keldrun {

namespace {

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

void compact_call_sign(char* text) {
  int kept = 0;
  int dropped = 0;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (is_ascii_letter_or_digit(text[i])) {
      text[kept++] = text[i];
    } else {
      ++dropped;  // blanks, and any other byte, bytes above 127 included
    }
  }
  for (int i = 0; i < dropped; ++i) text[kept++] = ' ';
  text[kept] = '\0';
}

}  // namespace keldrun
