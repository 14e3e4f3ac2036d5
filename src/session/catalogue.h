// SPDX-License-Identifier: MIT
// MessageCatalogue: numbered messages (blocks of lines) and labels (single lines) of the
// user's language, printed with $-macro expansion of host and user values.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun {

struct DoorRun;

// The texts of the labels and messages that a catalogue has printed more than once, as read
// from its file, so that a look-up that prints the same ones many times (a full display for
// each of dozens of records) reads each once: label n's piece cut at its comment, message n's
// pieces one after the other, each ended by its NUL and the last by a second NUL. A text that
// does not fit the room left is read from the file every time.
class KeptCatalogueTexts {
 public:
  static constexpr int kNumbers = 64;  // texts 1 to 63 are kept

  // Forgets every text kept (a catalogue opened again).
  void forget();
  // The kept text of label or message n, or nullptr. A label without macros is kept with the
  // blank that follows it when printed (`plain`), so that it is written as it stands.
  const char* label(int n, bool& plain) const {
    plain = texts_ != nullptr && ((texts_->plain_labels >> n) & 1) != 0;
    return texts_ ? texts_->text_at(texts_->label_at, n) : nullptr;
  }
  const char* block(int n) const { return texts_ ? texts_->text_at(texts_->block_at, n) : nullptr; }
  void keep_label(int n, const char* text);
  // A block is kept piece by piece as it is printed: begin, add each piece, end.
  void begin_block(int n);
  void add_piece(const char* piece);
  void end_block();

 private:
  static constexpr int16_t kRoom = 3072;
  static bool is_kept_number(int n) { return n > 0 && n < kNumbers; }
  // Made when the first text is kept, so that a run that keeps none (most print each of their
  // texts once) has no memory for them.
  struct Texts {
    const char* text_at(const int16_t* at, int n) const {
      return is_kept_number(n) && at[n] != 0 ? room + at[n] - 1 : nullptr;
    }
    int16_t label_at[kNumbers] = {};  // offset + 1 in room, 0 when not kept
    int16_t block_at[kNumbers] = {};
    uint64_t plain_labels = 0;  // bit n: label n has no macro and is kept with its blank
    int16_t used = 0;
    bool block_plain = true;  // no piece of the block being kept has a macro
    int16_t block_n = 0;      // the block being kept, 0 for none
    int16_t block_start = 0;
    char room[kRoom];  // uninitialised: only bytes written are read
  };
  bool make_texts();

  std::unique_ptr<Texts> texts_;
};

// One open catalogue file, re-read from its start (or from a place a scan noted) for every
// message and label. Its macros print the host and user values of the SessionContext it was
// made for; its file is opened in `held` (when it lies there) with a buffer from `buffers`.
class MessageCatalogue {
 public:
  MessageCatalogue(const SessionContext& values, const platform::HeldDirectory& held,
                   platform::BufferPool& buffers)
      : values_(values), held_(held), buffers_(buffers) {}
  MessageCatalogue(const MessageCatalogue&) = delete;
  MessageCatalogue& operator=(const MessageCatalogue&) = delete;

  // Opens the named catalogue file in place of the one open; false when it cannot be opened.
  bool open_file(const char* name);
  bool is_open() const;

  // Prints message n (block n) with macros expanded; nothing when there is no block n.
  void print_message(int16_t n);

  // Prints label n (the n-th non-comment line) cut at its comment, with macros, then a blank.
  void print_label(int16_t n);

  // Writes `text` to standard output, replacing the $-macros.
  void expand_macros(const char* text) const;

 private:
  static constexpr int kPieceRoom = 256;  // catalogue and list lines are read in pieces of 255
  // The door's messages and labels are numbered well below kNotedEntries; one of a higher
  // number is found by a scan from the start.
  static constexpr int kNotedEntries = 64;

  bool next_piece(char (&line)[kPieceRoom], bool needed, char& first);
  void print_message_from_file(int16_t n, bool keep);
  void forget_noted_offsets();
  void note_offset(int32_t* offsets, int n, int32_t offset);

  const SessionContext& values_;
  const platform::HeldDirectory& held_;
  platform::BufferPool& buffers_;
  platform::File file_;
  // Where the open catalogue's labels and message blocks start (raw offset + 1; 0 where not
  // known yet), noted by the scans that passed them: a full display prints a dozen labels,
  // and each would otherwise scan the catalogue from its start. A scan that starts at a
  // noted offset reads the same bytes from there as a scan from the start would. Cleared
  // only once written, so that a run touches no memory page for them in vain.
  int32_t label_offsets_[kNotedEntries] = {};
  int32_t block_offsets_[kNotedEntries] = {};
  bool offsets_noted_ = false;
  // The labels and messages printed once already (bit n for number n): a text is kept when it
  // is printed the second time, so that a run that prints each of its texts once keeps none.
  uint64_t labels_printed_ = 0;
  uint64_t blocks_printed_ = 0;
  static_assert(kNotedEntries <= 64 && KeptCatalogueTexts::kNumbers <= 64);
  KeptCatalogueTexts kept_;
};

// Chooses the catalogue file for the run's language from the program configuration's
// language list and opens it for the rest of the run (replacing one already open). Ends
// the process with "Cannot open %s" when the configuration or the catalogue cannot be opened.
void open_catalogue(DoorRun& run);

}  // namespace keldrun
