// SPDX-License-Identifier: MIT
// Where a further page finds its list's generation, over directory names that switches and
// rollbacks change between the door's looks: a scripted file system that moves generations
// between the live, previous and next names at chosen looks. The list's generation is found
// wherever it is kept at the moment it is looked for, and called gone only when it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/database_generation.h"

namespace keldrun {
namespace {

// The tags under the three names (0: nothing there), and what happens before each look.
struct Names {
  uint16_t live = 0;
  uint16_t previous = 0;
  uint16_t next = 0;
};

class ScriptedLooks : public GenerationLooks {
 public:
  ScriptedLooks(Names names, std::vector<std::function<void(Names&)>> before_look)
      : names_(names), before_look_(std::move(before_look)) {}

  bool hold_kept(bool next, uint16_t tag) override {
    step();
    looked_.push_back(next ? "next" : "previous");
    uint16_t there = next ? names_.next : names_.previous;
    if (there == 0 || there != tag) return false;
    held_ = there;
    return true;
  }
  uint16_t hold_live() override {
    step();
    looked_.push_back("live");
    held_ = names_.live;
    return held_;
  }

  uint16_t held() const { return held_; }
  const std::vector<std::string>& looked() const { return looked_; }

 private:
  void step() {
    if (looks_ < before_look_.size() && before_look_[looks_]) before_look_[looks_](names_);
    ++looks_;
  }

  Names names_;
  std::vector<std::function<void(Names&)>> before_look_;
  size_t looks_ = 0;
  uint16_t held_ = 0;
  std::vector<std::string> looked_;
};

constexpr uint16_t kList = 0x1111;   // the list's generation
constexpr uint16_t kNewer = 0x2222;  // the one a build made live
constexpr uint16_t kOlder = 0x3333;  // another one

void rollback(Names& names) {
  std::swap(names.live, names.previous);
}

TEST(ListGeneration, KeptAsThePreviousGeneration) {
  ScriptedLooks looks({kNewer, kList, 0}, {});
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kPrevious);
  EXPECT_EQ(looks.held(), kList);
}

// A page between a switch's exchange and its rename of the replaced generation to the
// previous one: the list's generation is under the switch's name.
TEST(ListGeneration, KeptUnderTheSwitchsNameForTheInstantOfASwitch) {
  ScriptedLooks looks({kNewer, 0, kList}, {});
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kPrevious);
  EXPECT_EQ(looks.held(), kList);
}

// The switch's rename of the replaced generation to the previous name, made before any one
// of the door's looks: the list's generation is found wherever it stands at that moment.
TEST(ListGeneration, TheSwitchsRenameAtAnyMoment) {
  auto rename_to_previous = [](Names& n) {
    n.previous = n.next;
    n.next = 0;
  };
  for (size_t before = 0; before < 4; ++before) {
    SCOPED_TRACE("before look " + std::to_string(before + 1));
    std::vector<std::function<void(Names&)>> script(before + 1);
    script[before] = rename_to_previous;
    ScriptedLooks looks({kNewer, 0, kList}, script);
    EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kPrevious);
    EXPECT_EQ(looks.held(), kList);
  }
}

// A rollback between the run's first look at the live directory and its look at the
// previous one: the list's generation is live again, and found there.
TEST(ListGeneration, ARollbackBetweenTheLooksMakesItLiveAgain) {
  ScriptedLooks looks({kNewer, kList, 0}, {rollback});
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kSame);
  EXPECT_EQ(looks.held(), kList);
}

// A rollback and then a build while the door looks: the round in which the live generation
// changed is looked at again, and the list's generation found where the build put it.
TEST(ListGeneration, SwitchesDuringARoundAreLookedAtAgain) {
  auto build = [](Names& n) {
    n.previous = n.live;
    n.live = kOlder;
  };
  // Before the look at the previous name the list's generation goes live again; before the
  // look at the live name a build makes it the previous one.
  ScriptedLooks looks({kNewer, kList, 0}, {nullptr, rollback, build});
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kPrevious);
  EXPECT_EQ(looks.held(), kList);
  EXPECT_EQ(looks.looked(),
            (std::vector<std::string>{"next", "previous", "live", "next", "previous"}));
}

// Gone: neither name holds it and the live generation stayed as it was; one round only.
TEST(ListGeneration, GoneWhenNoNameHoldsIt) {
  ScriptedLooks looks({kNewer, kOlder, 0}, {});
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kGone);
  EXPECT_EQ(looks.held(), kNewer);
  EXPECT_EQ(looks.looked(), (std::vector<std::string>{"next", "previous", "live"}));
}

// Gone, and the live generation changing at every round (builds one after the other): the
// door stops after a few rounds, holding the live one.
TEST(ListGeneration, GoneWhileBuildsGoOn) {
  uint16_t tag = 0x4000;
  auto build = [&tag](Names& n) {
    n.previous = n.live;
    n.live = ++tag;
  };
  ScriptedLooks looks({kNewer, kOlder, 0}, std::vector<std::function<void(Names&)>>(30, build));
  EXPECT_EQ(find_list_generation(kList, kNewer, looks), PageGeneration::kGone);
  EXPECT_EQ(looks.held(), tag);
  EXPECT_EQ(looks.looked().size(), 9u);
}

}  // namespace
}  // namespace keldrun
