// SPDX-License-Identifier: MIT
// The daily files of the US licence dump laid over the weekly one. Each daily holds the
// complete rows of every licence created or changed on one day. Dailies apply in the order of
// their creation dates, and only those made after the weekly; for every licence identifier in
// a daily's HD.dat, that licence's HD, EN and AM rows are replaced as a unit by the daily's,
// while an EN or AM row without its HD row replaces just that row (EN rows by identifier and
// entity type, AM rows by identifier). What is left is joined exactly as a weekly is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "import/creation_date.h"

namespace keldrun::tools {

// A daily file and its creation date.
struct DailyFile {
  std::string path;
  CreationDate created;
};

// Which dailies apply, in which order, and which days have none.
struct DailyPlan {
  std::vector<std::size_t> applied;        // indices into the dailies, oldest first
  std::vector<std::size_t> older;          // made before the weekly: not applied
  std::vector<std::int32_t> missing_days;  // days after the weekly's without a daily
  std::string gap_report;                  // the missing days, with the files around them
};

// Orders `dailies` against the weekly made at `weekly`. False with `error` set when two
// dailies were made on the same day. Missing days are listed in the plan, not an error here.
bool plan_dailies(const std::string& weekly_path, const CreationDate& weekly,
                  const std::vector<DailyFile>& dailies, DailyPlan& plan, std::string& error);

// A row of a daily kept for the join.
struct DailyRow {
  std::string text;          // the record's text, continuation lines joined
  std::uint64_t line = 0;    // where it starts in its file
  std::uint16_t source = 0;  // the importer's number for the file it came from
  bool malformed = false;    // an HD row that is malformed: its licence leaves the directory
};

class DailyChanges {
 public:
  // The rows of the next daily, in order of creation; end_daily() applies them. A row that a
  // later daily supersedes is handed to `superseded` then.
  void add_header(std::uint32_t usi, DailyRow row);
  void add_amateur(std::uint32_t usi, DailyRow row);
  void add_entity(std::uint32_t usi, std::string_view entity_type, DailyRow row);
  template <typename Superseded>
  void end_daily(Superseded superseded);
  // Called once every daily is applied, before the look-ups below.
  void finish();

  bool empty() const { return units_.empty(); }
  // Whether the weekly's row is replaced.
  bool replaces_header(std::uint32_t usi) const;
  bool replaces_amateur(std::uint32_t usi) const;
  bool replaces_entity(std::uint32_t usi, std::string_view entity_type) const;

  // The dailies' rows that take part in the join, by identifier.
  template <typename Take>
  void for_each_header(Take take) const;
  template <typename Take>
  void for_each_amateur(Take take) const;
  template <typename Take>
  void for_each_entity(Take take) const;

 private:
  struct EntityRow {
    std::string type;
    DailyRow row;
  };
  struct Unit {
    bool whole = false;  // the HD row came from a daily: the weekly's rows are all replaced
    bool has_header = false, has_amateur = false;
    DailyRow header, amateur;
    std::vector<EntityRow> entities;
  };
  struct Pending {
    std::uint32_t usi;
    int kind;  // 0 HD, 1 AM, 2 EN
    std::string type;
    DailyRow row;
  };
  const Unit* unit(std::uint32_t usi) const;

  std::vector<Pending> pending_;
  std::map<std::uint32_t, Unit> units_;
  std::vector<std::uint64_t> filter_;  // a bit per identifier modulo its size: a quick "no"
};

template <typename Superseded>
void DailyChanges::end_daily(Superseded superseded) {
  std::vector<std::uint32_t> whole;
  for (const Pending& p : pending_) {
    if (p.kind == 0) whole.push_back(p.usi);
  }
  std::sort(whole.begin(), whole.end());
  whole.erase(std::unique(whole.begin(), whole.end()), whole.end());
  // The units this daily replaces whole start again from nothing.
  for (std::uint32_t usi : whole) {
    auto found = units_.find(usi);
    if (found == units_.end()) continue;
    Unit& old = found->second;
    if (old.has_header) superseded(old.header);
    if (old.has_amateur) superseded(old.amateur);
    for (const EntityRow& entity : old.entities) superseded(entity.row);
    old = Unit{};
  }
  for (Pending& p : pending_) {
    Unit& unit = units_[p.usi];
    if (p.kind == 0) {
      unit.whole = true;
      if (unit.has_header) superseded(unit.header);  // a second HD row in the same daily
      unit.has_header = true;
      unit.header = std::move(p.row);
    } else if (p.kind == 1) {
      if (unit.has_amateur) superseded(unit.amateur);
      unit.has_amateur = true;
      unit.amateur = std::move(p.row);
    } else {
      auto same = std::find_if(unit.entities.begin(), unit.entities.end(),
                               [&p](const EntityRow& e) { return e.type == p.type; });
      if (same != unit.entities.end()) {
        superseded(same->row);
        same->row = std::move(p.row);
      } else {
        unit.entities.push_back({p.type, std::move(p.row)});
      }
    }
  }
  pending_.clear();
}

template <typename Take>
void DailyChanges::for_each_header(Take take) const {
  for (const auto& [usi, unit] : units_) {
    if (unit.whole && unit.has_header) take(usi, unit.header);
  }
}

template <typename Take>
void DailyChanges::for_each_amateur(Take take) const {
  for (const auto& [usi, unit] : units_) {
    if (unit.has_amateur) take(usi, unit.amateur);
  }
}

template <typename Take>
void DailyChanges::for_each_entity(Take take) const {
  for (const auto& [usi, unit] : units_) {
    for (const EntityRow& entity : unit.entities) take(usi, entity.row);
  }
}

}  // namespace keldrun::tools
