// SPDX-License-Identifier: MIT
// Ordering the dailies and looking up what they replace (see daily_changes.h).
#include "import/daily_changes.h"

#include <algorithm>

namespace keldrun::tools {
namespace {

// Sorts the dailies against the weekly and tells, for a row of the weekly, whether a daily has
// taken its place. plan_dailies() works on paths and creation dates alone. The rows themselves go
// through the add_ calls into pending_, and end_daily() folds them into units_, one daily at a
// time. finish() must come after the last end_daily() and before the look-ups, because unit()
// reads the bit filter ahead of the map and would index an empty vector without it.
constexpr std::uint32_t kFilterBits = 1u << 20;

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string days_list(const std::vector<std::int32_t>& days) {
  std::string text;
  for (std::int32_t day : days) text += (text.empty() ? "" : ", ") + day_text(day);
  return text;
}

}  // namespace

bool plan_dailies(const std::string& weekly_path, const CreationDate& weekly,
                  const std::vector<DailyFile>& dailies, DailyPlan& plan, std::string& error) {
  std::vector<std::size_t> order(dailies.size());
  for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
  // Indices are sorted rather than the files, since the plan refers to positions in the caller's
  // vector.
  std::stable_sort(order.begin(), order.end(), [&dailies](std::size_t a, std::size_t b) {
    return dailies[a].created.instant < dailies[b].created.instant;
  });
  // Runs over the older dailies too, so two files of one day fail even if neither would be
  // applied; `plan` is still untouched then.
  for (std::size_t n = 1; n < order.size(); ++n) {
    const DailyFile& a = dailies[order[n - 1]];
    const DailyFile& b = dailies[order[n]];
    if (a.created.day == b.created.day) {
      error = a.path + " and " + b.path + ": both made on " + day_text(a.created.day) +
              " (created " + a.created.text + " and " + b.created.text + "); give one daily a day";
      return false;
    }
  }
  plan = DailyPlan{};
  for (std::size_t n : order) {
    // Strictly later: a daily made in the same second as the weekly counts as older.
    if (dailies[n].created.instant > weekly.instant) {
      plan.applied.push_back(n);
    } else {
      plan.older.push_back(n);
    }
  }
  // Every day after the weekly's, up to the last daily's, needs its daily.
  std::int32_t previous_day = weekly.day;
  std::string previous_name = "the weekly " + base_name(weekly_path);
  for (std::size_t n : plan.applied) {
    const DailyFile& daily = dailies[n];
    std::vector<std::int32_t> gap;
    // With the previous day 100 and a daily of day 103 the gap is 101 and 102; a daily of day 101
    // leaves none.
    for (std::int32_t day = previous_day + 1; day < daily.created.day; ++day) gap.push_back(day);
    if (!gap.empty()) {
      if (!plan.gap_report.empty()) plan.gap_report += "; ";
      plan.gap_report += "no daily made on " + days_list(gap) + ", between " + previous_name +
                         " (" + day_text(previous_day) + ") and " + base_name(daily.path) + " (" +
                         day_text(daily.created.day) + ")";
      plan.missing_days.insert(plan.missing_days.end(), gap.begin(), gap.end());
    }
    // Days are as written in their own zones, so a later daily can bear an earlier day: 22:00 EST
    // on 1 March comes after 02:00 UTC on 2 March. Without the max the day would step back and 2
    // March could be reported missing.
    previous_day = std::max(previous_day, daily.created.day);
    previous_name = base_name(daily.path);
  }
  return true;
}

void DailyChanges::add_header(std::uint32_t usi, DailyRow row) {
  // Only queued, with the kind number end_daily() tells the rows apart by; look-ups see nothing of
  // it until then.
  pending_.push_back({usi, 0, {}, std::move(row)});
}

void DailyChanges::add_amateur(std::uint32_t usi, DailyRow row) {
  pending_.push_back({usi, 1, {}, std::move(row)});
}

void DailyChanges::add_entity(std::uint32_t usi, std::string_view entity_type, DailyRow row) {
  pending_.push_back({usi, 2, std::string(entity_type), std::move(row)});
}

void DailyChanges::finish() {
  // 2^20 bits make 16384 words; assign() also clears them, so a repeated call rebuilds the filter.
  filter_.assign(kFilterBits / 64, 0);
  for (const auto& entry : units_) {
    // Identifier 1048641 gives bit 65, which is word 1, bit 1, the same one identifier 65 gets.
    std::uint32_t bit = entry.first % kFilterBits;
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

const DailyChanges::Unit* DailyChanges::unit(std::uint32_t usi) const {
  if (units_.empty()) return nullptr;
  std::uint32_t bit = usi % kFilterBits;
  // A clear bit proves the identifier absent; a set one may belong to another identifier, so the
  // map decides.
  if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return nullptr;
  auto found = units_.find(usi);
  return found == units_.end() ? nullptr : &found->second;
}

bool DailyChanges::replaces_header(std::uint32_t usi) const {
  const Unit* u = unit(usi);
  // A malformed HD row sets `whole` as well, so it still displaces the weekly's.
  return u != nullptr && u->whole;
}

bool DailyChanges::replaces_amateur(std::uint32_t usi) const {
  const Unit* u = unit(usi);
  return u != nullptr && (u->whole || u->has_amateur);
}

bool DailyChanges::replaces_entity(std::uint32_t usi, std::string_view entity_type) const {
  const Unit* u = unit(usi);
  if (u == nullptr) return false;
  // Holds even for an entity type the daily has no row for, or old weekly rows would be mixed into
  // the new licence.
  if (u->whole) return true;
  return std::any_of(u->entities.begin(), u->entities.end(),
                     [entity_type](const EntityRow& e) { return e.type == entity_type; });
}

}  // namespace keldrun::tools
