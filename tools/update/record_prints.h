// SPDX-License-Identifier: MIT
// The prints of a generation's records: for every line of the records an update built it
// from, its call sign, the input it came from and a 64-bit hash of the line. An update keeps
// them in the generation (kPrintsFile) and compares the next update's records with them,
// which tells it what changed (records added, removed and changed by input, cross-references
// added and removed) and whether anything did at all, without keeping the records themselves.
//
// File layout: the text line "keldrun record prints 1", then text lines "block-size N",
// "database NAME BYTES" (each of the eight database files as built), "source NAME" (one an
// input, in order) and "entries N", then N entries of 24 bytes: the call sign (12 bytes,
// NUL-padded), the source's number, the kind (0 record, 1 cross-reference), two zero bytes and
// the hash (8 bytes, little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keldrun::tools::update {

// The file in a generation directory that holds its prints.
inline constexpr const char kPrintsFile[] = "keldrun-update.prints";

struct RecordPrint {
  char call[12] = {};  // field 0 without blanks, upper-cased, NUL-padded
  uint8_t source = 0;
  uint8_t kind = 0;  // 0 record, 1 cross-reference
  uint64_t hash = 0;
};

class RecordPrints {
 public:
  // Starts a new input named `label` (as the summary shows it); its lines follow.
  void begin_source(const std::string& label);
  // Adds every non-blank line of `text` (records-file lines, LF or CR LF ends) to the input
  // begun last.
  void add_lines(std::string_view text);
  // Sorts the prints; call once all inputs are added, before compare or save.
  void finish();

  // The sizes of the eight built database files, and the block size asked for (0: default).
  void set_databases(const std::vector<std::pair<std::string, uint64_t>>& sizes) {
    databases_ = sizes;
  }
  const std::vector<std::pair<std::string, uint64_t>>& databases() const { return databases_; }
  void set_block_size(uint32_t block_size) { block_size_ = block_size; }
  uint32_t block_size() const { return block_size_; }

  const std::vector<std::string>& sources() const { return sources_; }
  const std::vector<RecordPrint>& prints() const { return prints_; }
  // Records and cross-references of input `source`.
  uint64_t records_of(std::size_t source) const;
  uint64_t cross_references_of(std::size_t source) const;

  // The file's bytes, and the prints read back from them (false with `error` when they are
  // not a prints file).
  std::string serialise() const;
  bool parse(const std::string& bytes, std::string& error);

 private:
  std::vector<std::string> sources_;
  std::vector<RecordPrint> prints_;
  std::vector<std::pair<std::string, uint64_t>> databases_;
  uint32_t block_size_ = 0;
};

// What changed from one set of records to the next, by input (inputs named as in either).
struct SourceChanges {
  std::string source;
  uint64_t added = 0, removed = 0, changed = 0;
};
struct RecordChanges {
  std::vector<SourceChanges> by_source;
  uint64_t cross_references_added = 0, cross_references_removed = 0;
  // The same lines (whatever input each came from), built with the same block size.
  bool same_records = false;
};
RecordChanges compare_prints(const RecordPrints& live, const RecordPrints& next);

// "changes: US dump 3 added, 1 removed, 2 changed; ...; cross-references 1 added, 0 removed"
std::string changes_text(const RecordChanges& changes);

}  // namespace keldrun::tools::update
