// Sorting and writing one database and its index (see database_writer.h).
#include "build/database_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/index_file.h"

namespace keldrun::tools::build {

namespace {

using records::DatabaseId;
using records::LineKind;

constexpr std::size_t kPrefixWords = 3;
constexpr std::size_t kPrefixBytes = kPrefixWords * 8;

bool in_database(DatabaseId database, const InputRecord& record) {
  return database == DatabaseId::kCallsign || record.parsed.kind == LineKind::kRecord;
}

// A record's place in the sort: the first 24 bytes of its sort key as big-endian words, so
// that most comparisons are three integer comparisons; the whole key is formed again only
// when those are equal and one of the keys is longer.
struct SortItem {
  uint64_t prefix[kPrefixWords];
  uint32_t record;
  uint32_t long_key;
};

uint64_t load_big_endian(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
  return value;
}

class SortOrder {
 public:
  SortOrder(DatabaseId database, const RecordsInput& input) : database_(database), input_(input) {}

  SortItem item(uint32_t index) const {
    char key[records::kSortKeyRoom];
    std::size_t length = key_of(index, key);
    unsigned char padded[kPrefixBytes] = {};
    std::memcpy(padded, key, length < kPrefixBytes ? length : kPrefixBytes);
    SortItem item;
    for (std::size_t w = 0; w < kPrefixWords; ++w) item.prefix[w] = load_big_endian(padded + 8 * w);
    item.record = index;
    item.long_key = length > kPrefixBytes ? 1 : 0;
    return item;
  }

  bool operator()(const SortItem& a, const SortItem& b) const {
    for (std::size_t w = 0; w < kPrefixWords; ++w) {
      if (a.prefix[w] != b.prefix[w]) return a.prefix[w] < b.prefix[w];
    }
    if (a.long_key | b.long_key) {
      char key_a[records::kSortKeyRoom];
      char key_b[records::kSortKeyRoom];
      std::size_t length_a = key_of(a.record, key_a);
      std::size_t length_b = key_of(b.record, key_b);
      int order = std::memcmp(key_a, key_b, std::min(length_a, length_b));
      if (order != 0) return order < 0;
      if (length_a != length_b) return length_a < length_b;
    }
    return a.record < b.record;  // equal keys keep the order of the records file
  }

 private:
  std::size_t key_of(uint32_t index, char* key) const {
    const InputRecord& record = input_.records[index];
    records::RecordFields fields = records::fields_of(input_.line_text(record), record.parsed);
    return records::sort_key(database_, fields, key);
  }

  DatabaseId database_;
  const RecordsInput& input_;
};

}  // namespace

std::string database_first_line(DatabaseId database, uint64_t lines) {
  return std::string("KELDRUN ") + records::database_title(database) + " database " +
         records::database_file_name(database) + ", " + std::to_string(lines) + " lines follow";
}

uint64_t database_line_count(DatabaseId database, const RecordsInput& input) {
  return database == DatabaseId::kCallsign ? input.records.size()
                                           : input.records.size() - input.cross_references;
}

uint64_t database_length(DatabaseId database, const RecordsInput& input) {
  uint64_t length = database_first_line(database, database_line_count(database, input)).size() + 2;
  for (const InputRecord& record : input.records) {
    if (in_database(database, record)) length += record.parsed.stored_length() + 2;
  }
  return length;
}

bool write_database(DatabaseId database, const RecordsInput& input, uint32_t block_size,
                    records::StagedFile& database_file, records::StagedFile& index_file,
                    DatabaseOutcome& outcome, std::atomic<uint64_t>& written) {
  SortOrder order(database, input);
  std::vector<SortItem> items;
  items.reserve(database_line_count(database, input));
  for (uint32_t i = 0; i < input.records.size(); ++i) {
    if (in_database(database, input.records[i])) items.push_back(order.item(i));
  }
  std::sort(items.begin(), items.end(), order);

  records::IndexBuilder index(database, block_size);
  std::string first = database_first_line(database, items.size()) + "\r\n";
  if (!database_file.write(first.data(), first.size(), outcome.error)) return false;
  index.add_line(0, first.size(), nullptr);
  uint64_t offset = first.size();
  uint64_t reported = 0;
  char line[records::kLongestStoredLine + 2];
  const char* previous_call = nullptr;
  for (const SortItem& item : items) {
    const InputRecord& record = input.records[item.record];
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
  if (database != DatabaseId::kCallsign) outcome.repeated_keys = 0;
  std::vector<unsigned char> index_bytes = index.file_bytes(offset);
  if (!index_file.write(index_bytes.data(), index_bytes.size(), outcome.error)) return false;
  outcome.lines = items.size();
  outcome.bytes = offset;
  outcome.index_entries =
      (index_bytes.size() - records::kIndexHeaderSize) / records::index_entry_size(database);
  // Syncing here lets the four databases reach the disk in parallel.
  return database_file.finish(outcome.error) && index_file.finish(outcome.error);
}

}  // namespace keldrun::tools::build
