// SPDX-License-Identifier: MIT
// Prints of a generation's records and what changed between two sets of them (see
// record_prints.h).
#include "update/record_prints.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "format/byte_coding.h"
#include "format/record_layout.h"

namespace keldrun::tools::update {
namespace {

// Reduces record lines to small fixed-size prints, saves and reloads them, and counts the
// differences between two sets. A set is filled either by begin_source, add_lines for that input
// and a closing finish, or by parse from saved bytes. Both ways end in the order of print_before,
// which compare_prints needs to walk two sets side by side. A print holds only the number of its
// input, so it has meaning only together with the sources_ list of its own set.
constexpr const char kMagic[] = "keldrun record prints 1";
constexpr std::size_t kEntrySize = 24;

// Hashes the call sign and the rest as one run of bytes. Saved prints hold these values, so any
// change to the steps would make unchanged records differ from those saved earlier.
uint64_t line_hash(std::string_view call, std::string_view rest) {
  uint64_t hash = 0xcbf29ce484222325ull;
  auto mix_in = [&hash](std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
  };
  mix_in(call);
  mix_in(rest);
  // A final scramble, so that lines that differ in their last bytes differ in every bit.
  hash ^= hash >> 30;
  hash *= 0xbf58476d1ce4e5b9ull;
  hash ^= hash >> 27;
  hash *= 0x94d049bb133111ebull;
  hash ^= hash >> 31;
  return hash;
}

// Kind and call sign must stay the leading keys, as compare_prints takes each group as one
// unbroken run. NUL padding lets memcmp compare all 12 bytes and puts "W1A" before "W1AW".
bool print_before(const RecordPrint& a, const RecordPrint& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (int order = std::memcmp(a.call, b.call, sizeof a.call); order != 0) return order < 0;
  if (a.source != b.source) return a.source < b.source;
  return a.hash < b.hash;
}

// Leaves out source and hash, so that a record that changed or moved to another input still meets
// its former self.
bool same_key(const RecordPrint& a, const RecordPrint& b) {
  return a.kind == b.kind && std::memcmp(a.call, b.call, sizeof a.call) == 0;
}

void put_u64(unsigned char* out, uint64_t value) {
  format::put_u32(out, static_cast<uint32_t>(value));
  format::put_u32(out + 4, static_cast<uint32_t>(value >> 32));
}

// The upper half is widened before the shift; shifted as 32 bits it would be lost.
uint64_t get_u64(const unsigned char* in) {
  return format::get_u32(in) | static_cast<uint64_t>(format::get_u32(in + 4)) << 32;
}

}  // namespace

void RecordPrints::begin_source(const std::string& label) {
  sources_.push_back(label);
}

// begin_source must come first: the prints carry the number of the newest input, and
// compare_prints looks its name up by that number.
void RecordPrints::add_lines(std::string_view text) {
  const uint8_t source = static_cast<uint8_t>(sources_.empty() ? 0 : sources_.size() - 1);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Dropped before hashing, so a file gives the same prints with LF or CR LF ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t bar = line.find(format::kFieldSeparator);
    std::string_view field0 = line.substr(0, bar);
    // The rest keeps its leading separator, because the cross-reference test below compares from
    // that point.
    std::string_view rest = bar == std::string_view::npos ? std::string_view() : line.substr(bar);
    RecordPrint print;
    std::size_t length = 0;
    for (char c : field0) {
      if (c == ' ') continue;
      if (length == sizeof print.call) break;
      print.call[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    print.source = source;
    print.kind =
        rest.substr(0, format::kCrossReferenceJoin.size()) == format::kCrossReferenceJoin ? 1 : 0;
    // Hashes the cleaned call sign, not field 0 as written: "w1 aw" and "W1AW" with the same rest
    // give the same hash. The rest is taken byte for byte, so a change of case there counts as a
    // change.
    print.hash = line_hash(std::string_view(print.call, length), rest);
    prints_.push_back(print);
  }
}

void RecordPrints::finish() {
  std::sort(prints_.begin(), prints_.end(), print_before);
}

// Scans all prints and needs no order, so it gives the same count before and after finish.
uint64_t RecordPrints::records_of(std::size_t source) const {
  return static_cast<uint64_t>(std::count_if(prints_.begin(), prints_.end(), [&](const auto& p) {
    return p.source == source && p.kind == 0;
  }));
}

uint64_t RecordPrints::cross_references_of(std::size_t source) const {
  return static_cast<uint64_t>(std::count_if(prints_.begin(), prints_.end(), [&](const auto& p) {
    return p.source == source && p.kind == 1;
  }));
}

// The "entries" line must come last in the header, since parse takes the byte after it as the
// start of the entries.
std::string RecordPrints::serialise() const {
  std::string bytes = std::string(kMagic) + "\n";
  bytes += "block-size " + std::to_string(block_size_) + "\n";
  for (const auto& [name, size] : databases_) {
    bytes += "database " + name + " " + std::to_string(size) + "\n";
  }
  for (const std::string& source : sources_) bytes += "source " + source + "\n";
  bytes += "entries " + std::to_string(prints_.size()) + "\n";
  std::size_t start = bytes.size();
  // Filling with zeros sets the two unused bytes of each entry. The pointer is taken only
  // afterwards, as resizing may move the buffer.
  bytes.resize(start + prints_.size() * kEntrySize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data() + start);
  for (const RecordPrint& print : prints_) {
    std::memcpy(out, print.call, sizeof print.call);
    out[12] = print.source;
    out[13] = print.kind;
    put_u64(out + 16, print.hash);
    out += kEntrySize;
  }
  return bytes;
}

// Clears the object first, so nothing of an earlier set remains. On false it may be partly filled
// and must not be used.
bool RecordPrints::parse(const std::string& bytes, std::string& error) {
  *this = RecordPrints();
  std::size_t at = 0;
  auto next_line = [&](std::string& line) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    line = bytes.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string line;
  if (!next_line(line) || line != kMagic) {
    error = "not a prints file";
    return false;
  }
  uint64_t entries = 0;
  bool have_entries = false;
  // Stops at the "entries" line, because the binary data after it may hold bytes equal to a line
  // feed. Header lines of an unknown kind are skipped.
  while (!have_entries && next_line(line)) {
    if (line.rfind("block-size ", 0) == 0) {
      block_size_ = static_cast<uint32_t>(std::strtoul(line.c_str() + 11, nullptr, 10));
    } else if (line.rfind("database ", 0) == 0) {
      // The size follows the last blank, so a database name may itself contain blanks.
      std::size_t blank = line.rfind(' ');
      databases_.emplace_back(line.substr(9, blank - 9),
                              std::strtoull(line.c_str() + blank + 1, nullptr, 10));
    } else if (line.rfind("source ", 0) == 0) {
      sources_.push_back(line.substr(7));
    } else if (line.rfind("entries ", 0) == 0) {
      entries = std::strtoull(line.c_str() + 8, nullptr, 10);
      have_entries = true;
    }
  }
  // The remaining bytes must match exactly: 2 entries need 48, and both 47 and 49 fail.
  if (!have_entries || (bytes.size() - at) != entries * kEntrySize) {
    error = "prints file cut short";
    return false;
  }
  prints_.resize(entries);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  for (RecordPrint& print : prints_) {
    std::memcpy(print.call, in, sizeof print.call);
    print.source = in[12];
    print.kind = in[13];
    print.hash = get_u64(in + 16);
    // Keeps each source number within sources_, which compare_prints indexes without a check.
    if (print.source >= sources_.size() || print.kind > 1) {
      error = "prints file damaged";
      return false;
    }
    in += kEntrySize;
  }
  // Sorts again, so the merge doesn't depend on the order in the file.
  std::sort(prints_.begin(), prints_.end(), print_before);
  return true;
}

// Merges two sorted sets group by group, so both need finish or parse beforehand.
RecordChanges compare_prints(const RecordPrints& live, const RecordPrints& next) {
  RecordChanges changes;
  std::map<std::string, std::size_t> slot;  // source name -> index in by_source
  // Returns a reference into a vector, which adding another name may invalidate. All names are
  // entered up front, next's first, which also fixes the order of the summary.
  auto changes_of = [&](const std::string& name) -> SourceChanges& {
    auto [found, added] = slot.emplace(name, changes.by_source.size());
    if (added) changes.by_source.push_back({name});
    return changes.by_source[found->second];
  };
  for (const std::string& name : next.sources()) changes_of(name);
  for (const std::string& name : live.sources()) changes_of(name);

  bool same =
      live.block_size() == next.block_size() && live.prints().size() == next.prints().size();
  const auto& a = live.prints();
  const auto& b = next.prints();
  std::size_t i = 0, j = 0;
  std::vector<uint64_t> hashes_a, hashes_b;
  while (i < a.size() || j < b.size()) {
    // The next group: every print of one kind and call sign, from either side.
    const RecordPrint& key =
        (j >= b.size() || (i < a.size() && print_before(a[i], b[j]))) ? a[i] : b[j];
    std::size_t i_end = i, j_end = j;
    while (i_end < a.size() && same_key(a[i_end], key)) ++i_end;
    while (j_end < b.size() && same_key(b[j_end], key)) ++j_end;
    hashes_a.clear();
    hashes_b.clear();
    for (std::size_t n = i; n < i_end; ++n) hashes_a.push_back(a[n].hash);
    for (std::size_t n = j; n < j_end; ++n) hashes_b.push_back(b[n].hash);
    // Within a group the prints are ordered by source before hash, so hashes from several inputs
    // need sorting before they can be compared.
    std::sort(hashes_a.begin(), hashes_a.end());
    std::sort(hashes_b.begin(), hashes_b.end());
    // Only hashes count here: a line that merely moved to another input leaves `same` true, though
    // it is counted below as removed from one and added to the other.
    if (hashes_a != hashes_b) same = false;
    if (key.kind == 1) {
      // Cross-references have no "changed" count: live {5, 7} against next {5, 9} gives one added
      // and one removed.
      std::vector<uint64_t> only;
      std::set_difference(hashes_b.begin(), hashes_b.end(), hashes_a.begin(), hashes_a.end(),
                          std::back_inserter(only));
      changes.cross_references_added += only.size();
      only.clear();
      std::set_difference(hashes_a.begin(), hashes_a.end(), hashes_b.begin(), hashes_b.end(),
                          std::back_inserter(only));
      changes.cross_references_removed += only.size();
    } else if (i_end - i <= 1 && j_end - j <= 1 &&
               (i_end == i || j_end == j ||
                live.sources()[a[i].source] == next.sources()[b[j].source])) {
      // The common case: one record of the call sign on either side, or on one side only.
      if (i_end == i) {
        ++changes_of(next.sources()[b[j].source]).added;
      } else if (j_end == j) {
        ++changes_of(live.sources()[a[i].source]).removed;
      } else if (a[i].hash != b[j].hash) {
        ++changes_of(next.sources()[b[j].source]).changed;
      }
    } else {
      // Records of one call sign, paired up input by input.
      std::map<std::string, std::pair<std::vector<uint64_t>, std::vector<uint64_t>>> by_name;
      for (std::size_t n = i; n < i_end; ++n)
        by_name[live.sources()[a[n].source]].first.push_back(a[n].hash);
      for (std::size_t n = j; n < j_end; ++n)
        by_name[next.sources()[b[n].source]].second.push_back(b[n].hash);
      for (auto& [name, pair] : by_name) {
        auto& [before, after] = pair;
        // Two inputs with the same name land in one list as separate runs, so sorting is needed
        // before the lists are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        SourceChanges& counts = changes_of(name);
        std::size_t paired = std::min(before.size(), after.size());
        if (paired > 0 && before != after) counts.changed += paired;
        // What is left over after pairing: 1 before and 3 after make 2 added and 0 removed.
        counts.removed += before.size() - paired;
        counts.added += after.size() - paired;
      }
    }
    // The key came from one of the two heads, so at least one index moves on and the loop ends.
    i = i_end;
    j = j_end;
  }
  changes.same_records = same;
  return changes;
}

// Gives one line without a line feed; report_text adds one after the changes it is handed. With no
// sources, the first separator is still a blank and the cross-references follow "changes:"
// directly.
std::string changes_text(const RecordChanges& changes) {
  std::string text = "changes:";
  const char* separator = " ";
  for (const SourceChanges& source : changes.by_source) {
    text += separator + source.source + " " + std::to_string(source.added) + " added, " +
            std::to_string(source.removed) + " removed, " + std::to_string(source.changed) +
            " changed";
    separator = "; ";
  }
  text += std::string(separator) + "cross-references " +
          std::to_string(changes.cross_references_added) + " added, " +
          std::to_string(changes.cross_references_removed) + " removed";
  return text;
}

}  // namespace keldrun::tools::update
