// MessageCatalogue: numbered messages (blocks of lines) and labels (single lines) of the
// user's language, printed with $-macro expansion of host and user values.
#pragma once

#include <cstdint>

namespace keldrun {

// Chooses the catalogue file for session().language from the program configuration's
// language list and opens it for the rest of the run (replacing one already open). Ends
// the process with "Cannot open %s" when the configuration or the catalogue cannot be opened.
void open_catalogue();

// Opens the named catalogue file for the rest of the run; false when it cannot be opened.
// Tests and tools use it to print through a catalogue of their choosing.
bool open_catalogue_file(const char* name);

// For the in-process fuzz targets only: closes the open catalogue, as at the start of a
// process.
void close_catalogue_for_fuzzing();

// Prints message n (block n) with macros expanded; nothing when there is no block n.
void print_message(int16_t n);

// Prints label n (the n-th non-comment line) cut at its comment, with macros, then a blank.
void print_label(int16_t n);

// Writes `text` to standard output, replacing the $-macros.
void expand_macros(const char* text);

}  // namespace keldrun
