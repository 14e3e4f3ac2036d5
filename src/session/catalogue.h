// MessageCatalogue: numbered messages (blocks of lines) and labels (single lines) of the
// user's language, printed with $-macro expansion of host and user values.
#pragma once

#include <cstdint>

#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun {

struct DoorRun;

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
};

// Chooses the catalogue file for the run's language from the program configuration's
// language list and opens it for the rest of the run (replacing one already open). Ends
// the process with "Cannot open %s" when the configuration or the catalogue cannot be opened.
void open_catalogue(DoorRun& run);

}  // namespace keldrun
