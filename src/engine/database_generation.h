// SPDX-License-Identifier: MIT
// Which generation of the database directory a run reads. The directory is opened once, at
// the first database or index a run needs, and everything after is read from that one
// directory, whatever a build switches meanwhile. A further page continues in the
// generation its list was read from while that generation is still kept.
#pragma once

#include <cstdint>

namespace keldrun {

struct DoorRun;

// Holds the live database directory for the rest of the run, unless one is held already.
void hold_database_generation(DoorRun& run);

enum class PageGeneration {
  kSame,      // the list's generation is live (or the state file names none)
  kPrevious,  // a build switched since; the kept generation that is the list's is held
  kGone,      // the list's generation is no longer kept; the live one is held
};

// For a further page of a list read from the generation `list_tag` (the state file's tag,
// 0 for none): holds the generation the page is to be read from.
PageGeneration hold_generation_for_page(DoorRun& run, uint16_t list_tag);

// The looks hold_generation_for_page takes at the directory's generations, one name at a
// time; the run's own are the file system's (platform/file.h). Tests give their own.
class GenerationLooks {
 public:
  virtual ~GenerationLooks() = default;
  // Holds the previous (or, with `next`, the switch's new) generation when it is complete
  // and carries `tag`; false, the held generation as it was, otherwise.
  virtual bool hold_kept(bool next, uint16_t tag) = 0;
  // Holds the live generation again and gives its tag (0 when it cannot be opened).
  virtual uint16_t hold_live() = 0;
};

// Finds the generation a list read from `list_tag` is kept under, the live one having had
// `live_tag` when the run held it: the switch's name (whose instant between its exchange and
// its rename leaves the replaced generation there), the previous generation, or the live one
// again (a rollback may have switched between the looks). A round
// of looks that finds nothing while the live generation kept its tag throughout means the
// list's generation is gone; one during which the live tag changed is taken again, a few
// times at most.
PageGeneration find_list_generation(uint16_t list_tag, uint16_t live_tag, GenerationLooks& looks);

}  // namespace keldrun
