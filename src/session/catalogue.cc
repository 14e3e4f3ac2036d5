// The message catalogue: choosing the file from the language list, and printing messages
// and labels by re-reading the open file from its start on every call.
#include "session/catalogue.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

constexpr int kPieceRoom = 256;  // catalogue and list lines are read in pieces of 255

platform::File catalogue_file;

bool is_comment_line(const char* line) {
  return line[0] == '#' || line[0] == ';';
}

// Chooses the language list line for session().language into `chosen` (from its first
// non-blank character). Ends the run when the configuration cannot be opened again.
void choose_catalogue_file(char* chosen) {
  SessionContext& context = session();
  platform::File file;
  if (!platform::file_open_read(file, context.config_path, platform::FileMode::kText)) {
    std::printf("Cannot open %s", context.config_path);
    platform::end_process(0);
  }
  char piece[kPieceRoom];
  char default_line[kPieceRoom] = "";
  bool have_chosen = false;
  int counted = 0;
  while (!have_chosen && platform::file_gets(file, piece, sizeof piece) != nullptr) {
    const char* text = piece;
    while (*text == ' ') ++text;
    if (*text == '#' || *text == ';' || *text == '\n' || *text == '\0') continue;
    ++counted;
    if (counted < 5) continue;
    if (counted == 5) {
      copy_cut(default_line, sizeof default_line, text);
      if (context.language == 0) {
        copy_cut(chosen, kPieceRoom, text);
        have_chosen = true;
      }
    } else if (context.language == counted - 5) {
      copy_cut(chosen, kPieceRoom, text);
      have_chosen = true;
    }
  }
  if (!have_chosen) copy_cut(chosen, kPieceRoom, default_line);
  platform::file_close(file);
}

void write_text(const char* text) {
  std::fputs(text, stdout);
}

}  // namespace

bool open_catalogue_file(const char* name) {
  return platform::file_open_read(catalogue_file, name, platform::FileMode::kText);
}

void close_catalogue_for_fuzzing() {
  platform::file_close(catalogue_file);
}

void open_catalogue() {
  char chosen[kPieceRoom];
  choose_catalogue_file(chosen);
  trim_config_line(chosen);
  // A name that does not fit its room is never cut and opened.
  if (std::strlen(chosen) >= static_cast<size_t>(kPathRoom) || !open_catalogue_file(chosen)) {
    std::printf("Cannot open %s", chosen);
    platform::end_process(0);
  }
}

void expand_macros(const char* text) {
  const SessionContext& context = session();
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '$') {
      std::putchar(*p);
      continue;
    }
    ++p;
    switch (*p) {
      case '\0':
        return;
      case '$':
        std::putchar('$');
        break;
      case 'c':
        write_text(context.host_text_c);
        break;
      case 'I':
        write_text(context.user_text_i);
        break;
      case 'O':
        write_text(context.host_text_o);
        break;
      case 'U':
        write_text(context.user_text_u);
        break;
      case 'V':
        write_text(context.host_text_v);
        break;
      case 'W':
        std::putchar('\n');
        break;
      default:
        break;
    }
  }
}

void print_message(int16_t n) {
  if (!platform::file_is_open(catalogue_file) || !platform::file_seek(catalogue_file, 0)) return;
  char line[kPieceRoom];
  int block = 0;
  bool in_block = false;
  while (platform::file_gets(catalogue_file, line, sizeof line) != nullptr) {
    if (is_comment_line(line)) {
      if (in_block && block == n) return;
      in_block = false;
      continue;
    }
    if (!in_block) {
      ++block;
      in_block = true;
    }
    if (block == n)
      expand_macros(line);
    else if (block > n)
      return;
  }
}

void print_label(int16_t n) {
  if (!platform::file_is_open(catalogue_file) || !platform::file_seek(catalogue_file, 0)) return;
  char line[kPieceRoom];
  int counted = 0;
  while (platform::file_gets(catalogue_file, line, sizeof line) != nullptr) {
    if (is_comment_line(line)) continue;
    if (++counted == n) {
      cut_at_comment(line);
      expand_macros(line);
      std::putchar(' ');
      return;
    }
  }
}

}  // namespace keldrun
