// SPDX-License-Identifier: MIT
// The search for the one way to join a row's stray separators back (see stray_separator.h).
#include "import/stray_separator.h"

#include <algorithm>

namespace keldrun::tools {
namespace {

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

class RepairSearch {
 public:
  RepairSearch(const std::vector<std::string_view>& raw, const std::vector<ColumnRule>& rules)
      : raw_(raw), rules_(rules) {}

  // Counts the ways for a layout of `width` columns (stopping at two), keeping the first.
  void run(std::size_t width) {
    width_ = width;
    current_.assign(width, std::string_view());
    joins_.assign(width, 0);
    search(0, 0, raw_.size() - width);
  }

  int ways() const { return ways_; }
  StrayRepair result() const {
    StrayRepair repair;
    if (ways_ == 0) return repair;
    if (ways_ > 1) {
      repair.outcome = StrayRepair::Outcome::kAmbiguous;
      return repair;
    }
    repair.outcome = StrayRepair::Outcome::kRepaired;
    repair.fields = best_;
    for (std::size_t c = 0; c < best_joins_.size(); ++c) {
      if (best_joins_[c] > 0) repair.joined.push_back(c);
    }
    return repair;
  }

 private:
  // Column `column` starts at raw field `at`, with `extra` separators still to put back.
  void search(std::size_t column, std::size_t at, std::size_t extra) {
    if (ways_ > 1) return;
    if (column == width_) {
      if (extra == 0 && at == raw_.size() && ++ways_ == 1) {
        best_ = current_;
        best_joins_ = joins_;
      }
      return;
    }
    const ColumnRule& rule = rules_[column];
    std::size_t most = rule.free_text ? extra : 0;
    for (std::size_t joined = 0; joined <= most && at + joined < raw_.size(); ++joined) {
      if (joined > 0 && blank(raw_[at + joined])) break;
      if (joined == 1 && blank(raw_[at])) break;
      const char* begin = raw_[at].data();
      const char* end = raw_[at + joined].data() + raw_[at + joined].size();
      std::string_view value(begin, static_cast<std::size_t>(end - begin));
      if (rule.room != 0 && value.size() > rule.room) break;  // longer joins are longer still
      if (rule.valid != nullptr && !rule.valid(value)) continue;
      current_[column] = value;
      joins_[column] = joined;
      search(column + 1, at + joined + 1, extra - joined);
    }
  }

  const std::vector<std::string_view>& raw_;
  const std::vector<ColumnRule>& rules_;
  std::size_t width_ = 0;
  std::vector<std::string_view> current_, best_;
  std::vector<std::size_t> joins_, best_joins_;
  int ways_ = 0;
};

}  // namespace

StrayRepair repair_stray_separators(const std::vector<std::string_view>& raw,
                                    const std::vector<ColumnRule>& rules,
                                    const std::vector<std::size_t>& widths) {
  // The widest layout first: the fewer separators a row is taken to have gained, the likelier
  // the reading; the first layout that gives any way decides.
  std::vector<std::size_t> widest_first(widths);
  std::sort(widest_first.rbegin(), widest_first.rend());
  RepairSearch search(raw, rules);
  for (std::size_t width : widest_first) {
    if (width >= raw.size() || raw.size() - width > kMostJoins || width > rules.size()) continue;
    search.run(width);
    if (search.ways() > 0) break;
  }
  return search.result();
}

}  // namespace keldrun::tools
