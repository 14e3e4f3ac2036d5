// SPDX-License-Identifier: MIT
// The run's database generation: the live directory, or for a further page the kept
// generation the list was read from.
#include "engine/database_generation.h"

#include "format/database_table.h"
#include "platform/held_directory.h"
#include "session/door_run.h"
#include "session/session_context.h"

namespace keldrun {
namespace {

// Rounds of looks before a list's generation is taken as gone while switches go on.
constexpr int kLookRounds = 3;

// The looks of a door run: the database directory's names in the file system, held in the
// run's held directory.
class DirectoryLooks : public GenerationLooks {
 public:
  DirectoryLooks(platform::HeldDirectory& held, const char* database_dir)
      : held_(held), database_dir_(database_dir) {}
  bool hold_kept(bool next, uint16_t tag) override {
    return held_.hold_if(database_dir_,
                         next ? platform::Generation::kNext : platform::Generation::kPrevious, tag,
                         format::kGenerationFiles, format::kGenerationFileCount);
  }
  uint16_t hold_live() override {
    held_.hold(database_dir_, platform::Generation::kLive);
    return held_.tag();
  }

 private:
  platform::HeldDirectory& held_;
  const char* database_dir_;
};

}  // namespace

void hold_database_generation(DoorRun& run) {
  if (run.held_directory.tag() != 0) return;
  run.held_directory.hold(run.context.database_dir, platform::Generation::kLive);
}

PageGeneration find_list_generation(uint16_t list_tag, uint16_t live_tag, GenerationLooks& looks) {
  for (int round = 0; round < kLookRounds; ++round) {
    // The switch's name first: a generation moves from there to the previous name, never
    // back, so looking in that order it cannot pass from one to the other unseen.
    if (looks.hold_kept(true, list_tag) || looks.hold_kept(false, list_tag)) {
      return PageGeneration::kPrevious;
    }
    uint16_t live = looks.hold_live();
    if (live == list_tag) return PageGeneration::kSame;
    if (live == live_tag) break;  // nothing switched while the names were looked at
    live_tag = live;
  }
  return PageGeneration::kGone;
}

PageGeneration hold_generation_for_page(DoorRun& run, uint16_t list_tag) {
  hold_database_generation(run);
  uint16_t live = run.held_directory.tag();
  if (list_tag == 0 || live == 0 || live == list_tag) return PageGeneration::kSame;
  DirectoryLooks looks(run.held_directory, run.context.database_dir);
  return find_list_generation(list_tag, live, looks);
}

}  // namespace keldrun
