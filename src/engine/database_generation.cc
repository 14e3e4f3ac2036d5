// The run's database generation: the live directory, or for a further page the kept
// previous one when the list was read there.
#include "engine/database_generation.h"

#include "platform/file.h"
#include "session/session_context.h"

namespace keldrun {

void hold_database_generation() {
  if (platform::held_directory_tag() != 0) return;
  platform::hold_directory(session().database_dir, false);
}

PageGeneration hold_generation_for_page(uint16_t list_tag) {
  hold_database_generation();
  uint16_t live = platform::held_directory_tag();
  if (list_tag == 0 || live == 0 || live == list_tag) return PageGeneration::kSame;
  if (platform::directory_tag(session().database_dir, true) == list_tag &&
      platform::hold_directory(session().database_dir, true) &&
      platform::held_directory_tag() == list_tag) {
    return PageGeneration::kPrevious;
  }
  platform::hold_directory(session().database_dir, false);
  return PageGeneration::kGone;
}

}  // namespace keldrun
