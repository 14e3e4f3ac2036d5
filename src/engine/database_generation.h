// Which generation of the database directory a run reads. The directory is opened once, at
// the first database or index a run needs, and everything after is read from that one
// directory, whatever a build switches meanwhile. A further page continues in the
// generation its list was read from while that generation is still kept.
#pragma once

#include <cstdint>

namespace keldrun {

// Holds the live database directory for the rest of the run, unless one is held already.
void hold_database_generation();

enum class PageGeneration {
  kSame,      // the list's generation is live (or the state file names none)
  kPrevious,  // a build switched since; the kept previous generation is the list's, held
  kGone,      // the list's generation is no longer kept; the live one is held
};

// For a further page of a list read from the generation `list_tag` (the state file's tag,
// 0 for none): holds the generation the page is to be read from.
PageGeneration hold_generation_for_page(uint16_t list_tag);

}  // namespace keldrun
