// Sorting and writing one database and its index (see database_writer.h).
#include "build/database_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/index_file.h"

namespace keldrun::tools::build {

namespace {

using format::Database;
using records::LineKind;

constexpr std::size_t kPrefixBytes = 20;
constexpr uint32_t kLongKey = 0x80000000u;

// Records taken in sort order lie all over the buffer: a loop over them would wait on memory
// for nearly every record and its text. Fetching the record a few dozen items ahead, and the
// text of the one half as far ahead, keeps those loads in flight.
constexpr std::size_t kRecordsAhead = 32;
constexpr std::size_t kTextAhead = 16;

bool in_database(format::Database database, const InputRecord& record) {
  return database == format::Database::kCallsign || record.parsed.kind == LineKind::kRecord;
}

// A record's place in the sort (24 bytes): the first 20 bytes of its sort key as big-endian
// words, so that a comparison is at most four integer comparisons, and the record's number
// with a flag for a key longer than 20 bytes. The whole keys are formed only for the runs of
// equal prefixes that hold such a key (sort_long_runs).
struct SortItem {
  uint64_t high;
  uint64_t middle;
  uint32_t low;
  uint32_t record_and_flag;
  uint32_t record() const { return record_and_flag & ~kLongKey; }
  bool long_key() const { return (record_and_flag & kLongKey) != 0; }
};

uint64_t load_big_endian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Inlined always: GCC (its mod-ref analysis) takes a function that does nothing but prefetch
// for one without effects and drops the call.
[[gnu::always_inline]] inline void prefetch_ahead(const RecordsInput& input,
                                                  const std::vector<SortItem>& items,
                                                  std::size_t i) {
  if (i + kRecordsAhead < items.size()) {
    __builtin_prefetch(&input.records[items[i + kRecordsAhead].record()]);
  }
  if (i + kTextAhead < items.size()) {
    const InputRecord& record = input.records[items[i + kTextAhead].record()];
    const char* text = input.line_text(record);
    for (std::size_t at = 0; at < record.parsed.length; at += 64) __builtin_prefetch(text + at);
    __builtin_prefetch(text + record.parsed.length - 1);
  }
}

class SortOrder {
 public:
  SortOrder(format::Database database, const RecordsInput& input)
      : database_(database), input_(input) {}

  SortItem item(uint32_t index) const {
    char key[records::kSortKeyRoom];
    std::size_t length = key_of(index, key);
    unsigned char padded[kPrefixBytes] = {};
    std::memcpy(padded, key, length < kPrefixBytes ? length : kPrefixBytes);
    SortItem item;
    item.high = load_big_endian(padded, 8);
    item.middle = load_big_endian(padded + 8, 8);
    item.low = static_cast<uint32_t>(load_big_endian(padded + 16, 4));
    item.record_and_flag = index | (length > kPrefixBytes ? kLongKey : 0);
    return item;
  }

  // Prefix, then record number: the first pass of the sort.
  bool operator()(const SortItem& a, const SortItem& b) const {
    if (a.high != b.high) return a.high < b.high;
    if (a.middle != b.middle) return a.middle < b.middle;
    if (a.low != b.low) return a.low < b.low;
    return a.record_and_flag < b.record_and_flag;
  }

  // Second pass: a run of equal prefixes that holds a longer key is sorted again on the rest
  // of the keys, formed once for the run.
  void sort_long_runs(std::vector<SortItem>& items) const {
    std::vector<char> arena;
    std::vector<std::pair<uint32_t, uint32_t>> spans;  // start and length in the arena
    std::vector<uint32_t> order;
    std::vector<SortItem> copy;
    for (std::size_t begin = 0; begin < items.size();) {
      std::size_t end = begin + 1;
      bool has_long = items[begin].long_key();
      while (end < items.size() && same_prefix(items[begin], items[end])) {
        has_long |= items[end].long_key();
        ++end;
      }
      if (has_long && end - begin > 1) {
        arena.clear();
        spans.clear();
        order.clear();
        for (std::size_t i = begin; i < end; ++i) {
          prefetch_ahead(input_, items, i);
          char key[records::kSortKeyRoom];
          std::size_t length = key_of(items[i].record(), key);
          std::size_t rest = length > kPrefixBytes ? length - kPrefixBytes : 0;
          spans.emplace_back(static_cast<uint32_t>(arena.size()), static_cast<uint32_t>(rest));
          arena.insert(arena.end(), key + (length - rest), key + length);
          order.push_back(static_cast<uint32_t>(i - begin));
        }
        std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
          const auto& sx = spans[x];
          const auto& sy = spans[y];
          uint32_t common = std::min(sx.second, sy.second);
          int c = common == 0
                      ? 0
                      : std::memcmp(arena.data() + sx.first, arena.data() + sy.first, common);
          if (c != 0) return c < 0;
          if (sx.second != sy.second) return sx.second < sy.second;
          return x < y;  // the run is in record order already
        });
        copy.assign(items.begin() + static_cast<std::ptrdiff_t>(begin),
                    items.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t i = 0; i < order.size(); ++i) items[begin + i] = copy[order[i]];
      }
      begin = end;
    }
  }

 private:
  static bool same_prefix(const SortItem& a, const SortItem& b) {
    return a.high == b.high && a.middle == b.middle && a.low == b.low;
  }

  std::size_t key_of(uint32_t index, char* key) const {
    const InputRecord& record = input_.records[index];
    records::RecordFields fields = records::fields_of(input_.line_text(record), record.parsed);
    return records::sort_key(database_, fields, key);
  }

  format::Database database_;
  const RecordsInput& input_;
};

}  // namespace

std::string database_first_line(format::Database database, uint64_t lines) {
  return std::string("KELDRUN ") + records::database_title(database) + " database " +
         records::database_file_name(database) + ", " + std::to_string(lines) + " lines follow";
}

uint64_t database_line_count(format::Database database, const RecordsInput& input) {
  return database == format::Database::kCallsign ? input.records.size()
                                                 : input.records.size() - input.cross_references;
}

uint64_t database_length(format::Database database, const RecordsInput& input) {
  uint64_t length = database_first_line(database, database_line_count(database, input)).size() + 2;
  for (const InputRecord& record : input.records) {
    if (in_database(database, record)) length += record.parsed.stored_length() + 2;
  }
  return length;
}

bool write_database(format::Database database, const RecordsInput& input, uint32_t block_size,
                    platform::StagedFile& database_file, platform::StagedFile& index_file,
                    DatabaseOutcome& outcome, std::atomic<uint64_t>& written) {
  SortOrder order(database, input);
  std::vector<SortItem> items;
  items.reserve(database_line_count(database, input));
  for (uint32_t i = 0; i < input.records.size(); ++i) {
    if (in_database(database, input.records[i])) items.push_back(order.item(i));
  }
  std::sort(items.begin(), items.end(), order);
  order.sort_long_runs(items);

  records::IndexBuilder index(database, block_size);
  std::string first = database_first_line(database, items.size()) + "\r\n";
  if (!database_file.write(first.data(), first.size(), outcome.error)) return false;
  index.add_line(0, first.size(), nullptr);
  uint64_t offset = first.size();
  uint64_t reported = 0;
  char line[records::kLongestStoredLine + 2];
  const char* previous_call = nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    prefetch_ahead(input, items, i);
    const InputRecord& record = input.records[items[i].record()];
    const char* text = input.line_text(record);
    std::size_t rest = record.parsed.length - record.parsed.rest_start;
    std::memcpy(line, record.parsed.call, records::kCallSignLength);
    std::memcpy(line + records::kCallSignLength, text + record.parsed.rest_start, rest);
    std::size_t length = records::kCallSignLength + rest;
    line[length++] = '\r';
    line[length++] = '\n';
    if (!database_file.write(line, length, outcome.error)) return false;
    records::RecordFields fields = records::fields_of(text, record.parsed);
    index.add_line(offset, length, &fields);
    offset += length;
    if (previous_call != nullptr &&
        std::memcmp(previous_call, record.parsed.call, records::kCallSignLength) == 0) {
      ++outcome.repeated_keys;
    }
    previous_call = record.parsed.call;
    if (offset - reported > (1 << 20)) {
      written += offset - reported;
      reported = offset;
    }
  }
  written += offset - reported;
  if (database != format::Database::kCallsign) outcome.repeated_keys = 0;
  std::vector<unsigned char> index_bytes = index.file_bytes(offset);
  if (!index_file.write(index_bytes.data(), index_bytes.size(), outcome.error)) return false;
  outcome.lines = items.size();
  outcome.bytes = offset;
  outcome.index_entries =
      (index_bytes.size() - records::kIndexHeaderSize) / records::index_entry_size(database);
  return true;
}

}  // namespace keldrun::tools::build
