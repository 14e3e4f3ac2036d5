// SPDX-License-Identifier: MIT
// The message catalogue: choosing the file from the language list, and printing messages
// and labels by re-reading the open file from its start on every call.
#include "session/catalogue.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file.h"
#include "session/bounded_text.h"
#include "session/config_lines.h"
#include "session/door_run.h"
#include "session/failure.h"
#include "session/program_config.h"
#include "session/program_config_reader.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

constexpr int kPieceRoom = 256;  // catalogue and list lines are read in pieces of 255

int32_t noted_offset(const int32_t* offsets, int n, int entries) {
  return n > 0 && n < entries ? offsets[n] - 1 : -1;
}

bool is_comment_start(char first) {
  return first == '#' || first == ';';
}

// Chooses the catalogue name of the run's language list line into `chosen` (the default
// catalogue's when no line is the language's), from the configuration the run loaded when it
// is still open, else from the file config_path names. Ends the run when that cannot be
// opened.
void choose_catalogue_file(DoorRun& run, char* chosen) {
  SessionContext& context = run.context;
  platform::File opened_here;
  platform::File* loaded =
      platform::file_is_open(run.program_config) ? &run.program_config : nullptr;
  if (loaded == nullptr &&
      !run.open_file(opened_here, context.config_path, platform::FileMode::kText)) {
    tell_sysop_of_failure(run, "the program configuration cannot be opened again",
                          context.config_path);
    std::printf("Cannot open %s", context.config_path);
    run.end(0);
  }
  platform::File& file = loaded != nullptr ? *loaded : opened_here;
  char default_line[kPieceRoom] = "";
  bool have_chosen = false;
  ProgramConfigReader reader(file);
  while (!have_chosen && reader.next_counted_line()) {
    int counted = reader.counted();
    if (counted < kFirstLanguageLine) continue;
    if (counted == kFirstLanguageLine) {
      copy_cut(default_line, sizeof default_line, reader.value());
      if (context.language == 0) {
        copy_cut(chosen, kPieceRoom, reader.value());
        have_chosen = true;
      }
    } else if (context.language == counted - kFirstLanguageLine) {
      copy_cut(chosen, kPieceRoom, reader.value());
      have_chosen = true;
    }
  }
  if (!have_chosen) copy_cut(chosen, kPieceRoom, default_line);
}

void write_text(const char* text) {
  std::fputs(text, stdout);
}

bool was_printed(uint64_t printed, int n) {
  return n > 0 && n < 64 && ((printed >> n) & 1) != 0;
}

void note_printed(uint64_t& printed, int n) {
  if (n > 0 && n < 64) printed |= uint64_t{1} << n;
}

}  // namespace

void KeptCatalogueTexts::forget() {
  texts_.reset();
}

bool KeptCatalogueTexts::make_texts() {
  if (texts_ == nullptr) texts_.reset(new (std::nothrow) Texts);
  return texts_ != nullptr;
}

void KeptCatalogueTexts::keep_label(int n, const char* text) {
  if (!is_kept_number(n) || !make_texts() || texts_->label_at[n] != 0) return;
  Texts& texts = *texts_;
  const bool plain = std::strchr(text, '$') == nullptr;
  const size_t length = std::strlen(text);
  const size_t room = length + (plain ? 2 : 1);  // the text, its blank when plain, its NUL
  if (room > static_cast<size_t>(kRoom - texts.used)) return;
  char* at = texts.room + texts.used;
  std::memcpy(at, text, length);
  if (plain) at[length] = ' ';
  at[room - 1] = '\0';
  texts.label_at[n] = static_cast<int16_t>(texts.used + 1);
  if (plain) texts.plain_labels |= uint64_t{1} << n;
  texts.used = static_cast<int16_t>(texts.used + static_cast<int16_t>(room));
}

void KeptCatalogueTexts::begin_block(int n) {
  if (!make_texts()) return;
  Texts& texts = *texts_;
  texts.block_n = static_cast<int16_t>(is_kept_number(n) && texts.block_at[n] == 0 ? n : 0);
  texts.block_start = texts.used;
  texts.block_plain = true;
}

void KeptCatalogueTexts::add_piece(const char* piece) {
  if (texts_ == nullptr || texts_->block_n == 0) return;
  Texts& texts = *texts_;
  const size_t length = std::strlen(piece) + 1;
  // Room for the piece and the block's closing NUL; a block that does not fit is let go.
  if (length + 1 > static_cast<size_t>(kRoom - texts.used)) {
    texts.used = texts.block_start;
    texts.block_n = 0;
    return;
  }
  std::memcpy(texts.room + texts.used, piece, length);
  texts.used = static_cast<int16_t>(texts.used + static_cast<int16_t>(length));
  if (std::strchr(piece, '$') != nullptr) texts.block_plain = false;
}

void KeptCatalogueTexts::end_block() {
  if (texts_ == nullptr || texts_->block_n == 0) return;
  Texts& texts = *texts_;
  if (texts.block_plain) {
    // Without macros the pieces print as one text: the NULs between them go.
    int16_t to = texts.block_start;
    for (int16_t from = texts.block_start; from < texts.used; ++from) {
      if (texts.room[from] != '\0') texts.room[to++] = texts.room[from];
    }
    texts.room[to++] = '\0';
    texts.used = to;
  }
  texts.room[texts.used++] = '\0';
  texts.block_at[texts.block_n] = static_cast<int16_t>(texts.block_start + 1);
  texts.block_n = 0;
}

void MessageCatalogue::forget_noted_offsets() {
  kept_.forget();
  labels_printed_ = 0;
  blocks_printed_ = 0;
  if (!offsets_noted_) return;
  for (int i = 0; i < kNotedEntries; ++i) {
    label_offsets_[i] = 0;
    block_offsets_[i] = 0;
  }
  offsets_noted_ = false;
}

void MessageCatalogue::note_offset(int32_t* offsets, int n, int32_t offset) {
  if (n > 0 && n < kNotedEntries && offsets[n] == 0) {
    offsets[n] = offset + 1;
    offsets_noted_ = true;
  }
}

// The next piece of the catalogue: skipped where the scan needs only its first byte
// (`needed` false) and the file can tell that much, else read into `line`. False at the end.
bool MessageCatalogue::next_piece(char (&line)[kPieceRoom], bool needed, char& first) {
  if (!needed && platform::file_skip_whole_line(file_, kPieceRoom, first)) return true;
  if (platform::file_gets(file_, line, kPieceRoom) == nullptr) return false;
  first = line[0];
  return true;
}

bool MessageCatalogue::open_file(const char* name) {
  forget_noted_offsets();
  return file_.open_read(name, platform::FileMode::kText, platform::FileReads::kSearches, held_,
                         buffers_);
}

bool MessageCatalogue::is_open() const {
  return platform::file_is_open(file_);
}

void open_catalogue(DoorRun& run) {
  char chosen[kPieceRoom];
  choose_catalogue_file(run, chosen);
  // A name that does not fit its room is never cut and opened.
  if (std::strlen(chosen) >= static_cast<size_t>(kPathRoom) || !run.catalogue.open_file(chosen)) {
    tell_sysop_of_failure(run, "the message catalogue cannot be opened", chosen);
    std::printf("Cannot open %s", chosen);
    run.end(0);
  }
}

void MessageCatalogue::expand_macros(const char* text) const {
  const SessionContext& context = values_;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '$') {
      // The text up to the next macro goes out in one write.
      const size_t run = std::strcspn(p, "$");
      std::fwrite(p, 1, run, stdout);
      p += run - 1;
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

void MessageCatalogue::print_message(int16_t n) {
  if (!platform::file_is_open(file_)) return;
  const bool again = was_printed(blocks_printed_, n);
  if (const char* kept = again ? kept_.block(n) : nullptr) {
    for (; *kept != '\0'; kept += std::strlen(kept) + 1) expand_macros(kept);
    return;
  }
  note_printed(blocks_printed_, n);
  print_message_from_file(n, again);
}

// print_message of a block not kept: scanned for in the file and printed, and kept when `keep`.
void MessageCatalogue::print_message_from_file(int16_t n, bool keep) {
  // From the start of block n when a scan has passed it, else from the start of the file.
  const int32_t noted = noted_offset(block_offsets_, n, kNotedEntries);
  if (!platform::file_seek(file_, noted >= 0 ? noted : 0)) return;
  char line[kPieceRoom];
  int block = noted >= 0 ? n - 1 : 0;
  bool in_block = false;
  int32_t line_start = platform::file_tell(file_);
  char first;
  // A piece before block n is needed only for its first byte: before block n - 1 every line
  // belongs to an earlier block or is a comment, and inside block n - 1 a line continues it.
  while (next_piece(line, !(block < n - 1 || (block == n - 1 && in_block)), first)) {
    const int32_t this_line = line_start;
    line_start = platform::file_tell(file_);
    if (is_comment_start(first)) {
      if (in_block && block == n) break;
      in_block = false;
      continue;
    }
    if (!in_block) {
      ++block;
      in_block = true;
      note_offset(block_offsets_, block, this_line);
      if (block == n && keep) kept_.begin_block(n);
    }
    if (block == n) {
      if (keep) kept_.add_piece(line);
      expand_macros(line);
    } else if (block > n) {
      break;
    }
  }
  // Block n was printed whole: up to a comment, the next block or the end of the file.
  if (keep && block >= n) kept_.end_block();
}

void MessageCatalogue::print_label(int16_t n) {
  if (!platform::file_is_open(file_)) return;
  const bool again = was_printed(labels_printed_, n);
  bool plain = false;
  if (const char* kept = again ? kept_.label(n, plain) : nullptr) {
    if (plain) {
      std::fputs(kept, stdout);
    } else {
      expand_macros(kept);
      std::putchar(' ');
    }
    return;
  }
  note_printed(labels_printed_, n);
  // From label n's line when a scan has passed it, else from the start of the file.
  const int32_t noted = noted_offset(label_offsets_, n, kNotedEntries);
  if (!platform::file_seek(file_, noted >= 0 ? noted : 0)) return;
  char line[kPieceRoom];
  int counted = noted >= 0 ? n - 1 : 0;
  int32_t line_start = platform::file_tell(file_);
  char first;
  // Only label n's own piece is needed whole; the ones before it count by their first byte.
  while (next_piece(line, counted + 1 >= n, first)) {
    const int32_t this_line = line_start;
    line_start = platform::file_tell(file_);
    if (is_comment_start(first)) continue;
    note_offset(label_offsets_, counted + 1, this_line);
    if (++counted == n) {
      cut_at_comment(line);
      if (again) kept_.keep_label(n, line);
      expand_macros(line);
      std::putchar(' ');
      return;
    }
  }
}

}  // namespace keldrun
