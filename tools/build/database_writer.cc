// SPDX-License-Identifier: MIT
// Sorting and writing one database and its index (see database_writer.h).
#include "build/database_writer.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory_advice.h"
#include "records/index_file.h"

namespace keldrun::tools::build {

namespace {

using format::Database;
using records::LineKind;

constexpr std::size_t kChunkBytes = 12;  // of the sort key, held in each sort item
constexpr uint32_t kLongKey = 0x80000000u;

// Records taken in sort order lie all over the buffer: a loop over them would wait on memory
// for nearly every record and its text. Fetching the record a few dozen items ahead, and the
// text of the one half as far ahead, keeps those loads in flight.
constexpr std::size_t kRecordsAhead = 32;
constexpr std::size_t kTextAhead = 16;

bool in_database(format::Database database, const InputRecord& record) {
  return database == format::Database::kCallsign || record.parsed.kind == LineKind::kRecord;
}

// A record's place in the sort (16 bytes): twelve bytes of its sort key, from the offset that
// the items around it are being told apart at, as big-endian words, so that a comparison is at
// most three integer comparisons; and the record's number with a flag for a key that goes on
// past those twelve bytes.
//
// A key never ends in a NUL (every key ends with the call sign's six characters), so two keys
// whose chunks are equal, NUL-padded, are equal when neither goes on; one that goes on is the
// greater, the other being a prefix of it. The flag as the top bit of the record number makes
// the comparison put it there; keys that go on are then told apart by their next chunk.
struct SortItem {
  uint64_t high;
  uint32_t low;
  uint32_t record_and_flag;
  uint32_t record() const { return record_and_flag & ~kLongKey; }
  bool long_key() const { return (record_and_flag & kLongKey) != 0; }
  bool same_chunk(const SortItem& other) const { return high == other.high && low == other.low; }
  bool operator<(const SortItem& other) const {
    if (high != other.high) return high < other.high;
    if (low != other.low) return low < other.low;
    return record_and_flag < other.record_and_flag;
  }
};
static_assert(sizeof(SortItem) == 16);

uint64_t load_big_endian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Inlined always: GCC (its mod-ref analysis) takes a function that does nothing but prefetch
// for one without effects and drops the call.
[[gnu::always_inline]] inline void prefetch_text(const RecordsInput& input, uint32_t index) {
  const InputRecord& record = input.records[index];
  const char* text = input.line_text(record);
  for (std::size_t at = 0; at < record.parsed.length; at += 64) __builtin_prefetch(text + at);
  __builtin_prefetch(text + record.parsed.length - 1);
}

// Prefetches for position i of a walk over `count` records whose numbers `record_at` gives.
template <typename RecordAt>
[[gnu::always_inline]] inline void prefetch_ahead(const RecordsInput& input, std::size_t count,
                                                  std::size_t i, RecordAt record_at) {
  if (i + kRecordsAhead < count) __builtin_prefetch(&input.records[record_at(i + kRecordsAhead)]);
  if (i + kTextAhead < count) prefetch_text(input, record_at(i + kTextAhead));
}

class SortOrder {
 public:
  SortOrder(format::Database database, const RecordsInput& input)
      : database_(database), input_(input) {}

  // The item of record `index` with the key's bytes from `offset` on.
  SortItem item(uint32_t index, std::size_t offset) const {
    char key[records::kSortKeyRoom];
    std::size_t length = key_of(index, key);
    unsigned char chunk[kChunkBytes] = {};
    if (length > offset) {
      std::size_t rest = length - offset;
      std::memcpy(chunk, key + offset, rest < kChunkBytes ? rest : kChunkBytes);
    }
    SortItem item;
    item.high = load_big_endian(chunk, 8);
    item.low = static_cast<uint32_t>(load_big_endian(chunk + 8, 4));
    item.record_and_flag = index | (length > offset + kChunkBytes ? kLongKey : 0);
    return item;
  }

  // The runs within [begin, end) of sorted items that agree in their chunk and hold more than
  // one key that goes on past it: the part of each run from its first such key on (the keys
  // that end with the chunk come first and are in place).
  static void find_runs(const SortItem* items, uint32_t begin, uint32_t end,
                        std::vector<std::pair<uint32_t, uint32_t>>& runs) {
    for (uint32_t run = begin; run < end;) {
      uint32_t run_end = run + 1;
      while (run_end < end && items[run_end].same_chunk(items[run])) ++run_end;
      uint32_t going_on = run;
      while (going_on < run_end && !items[going_on].long_key()) ++going_on;
      if (run_end - going_on > 1) runs.emplace_back(going_on, run_end);
      run = run_end;
    }
  }

 private:
  std::size_t key_of(uint32_t index, char* key) const {
    const InputRecord& record = input_.records[index];
    records::RecordFields fields = records::key_fields_of(input_.line_text(record), record.parsed);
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

namespace {

constexpr int kBucketBits = 16;
constexpr std::size_t kBucketCount = std::size_t{1} << kBucketBits;
constexpr uint32_t kNoPlace = 0xFFFFFFFFu;
constexpr std::size_t kShares = 16;  // of a thread's part, the ranges it takes at a time

using Run = std::pair<uint32_t, uint32_t>;  // [begin, end) in the items

uint32_t bucket_of(const SortItem& item) {
  return static_cast<uint32_t>(item.high >> (64 - kBucketBits));
}

// Runs work(t) for t = 0 to threads - 1, each on a thread of its own but the last, which the
// caller's thread does.
template <typename Work>
void run_parallel(unsigned threads, Work work) {
  std::vector<std::thread> others;
  for (unsigned t = 0; t + 1 < threads; ++t) others.emplace_back(work, t);
  work(threads - 1);
  for (std::thread& other : others) other.join();
}

// Puts the items in the order of their buckets, in place: each item is swapped straight into
// the next free place of its bucket.
void place_in_buckets(SortItem* items, const std::vector<uint32_t>& starts) {
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t b = 0; b < kBucketCount; ++b) {
    while (next[b] < starts[b + 1]) {
      SortItem item = items[next[b]];
      uint32_t target = bucket_of(item);
      while (target != b) {
        std::swap(item, items[next[target]++]);
        target = bucket_of(item);
      }
      items[next[b]++] = item;
    }
  }
}

// Sorts each of `ranges` and collects the runs in them that need their next chunks. The
// threads take the ranges as they are free, a sixteenth of a thread's share at a time (one at a
// time where there are few, as the buckets of a database whose keys begin alike).
std::vector<Run> sort_ranges(SortItem* items, const std::vector<Run>& ranges, unsigned threads) {
  std::vector<std::vector<Run>> found(threads);
  std::atomic<std::size_t> next{0};
  const std::size_t at_once = std::max<std::size_t>(1, ranges.size() / (threads * kShares));
  run_parallel(threads, [&](unsigned t) {
    for (std::size_t first = next.fetch_add(at_once); first < ranges.size();
         first = next.fetch_add(at_once)) {
      const std::size_t last = std::min(ranges.size(), first + at_once);
      for (std::size_t r = first; r < last; ++r) {
        std::sort(items + ranges[r].first, items + ranges[r].second);
        SortOrder::find_runs(items, ranges[r].first, ranges[r].second, found[t]);
      }
    }
  });
  std::vector<Run> runs;
  for (const std::vector<Run>& part : found) runs.insert(runs.end(), part.begin(), part.end());
  return runs;
}

}  // namespace

std::vector<uint32_t> sorted_records(format::Database database, const RecordsInput& input,
                                     unsigned threads) {
  if (threads == 0) threads = 1;
  SortOrder order(database, input);
  // The items in record order, each thread forming those of one stretch of the records.
  const std::size_t record_count = input.records.size();
  std::vector<std::size_t> stretch_start(threads + 1);
  std::vector<std::size_t> item_start(threads + 1, 0);
  for (unsigned t = 0; t <= threads; ++t) stretch_start[t] = record_count * t / threads;
  for (unsigned t = 0; t < threads; ++t) {
    std::size_t count = 0;
    for (std::size_t i = stretch_start[t]; i < stretch_start[t + 1]; ++i) {
      count += in_database(database, input.records[i]) ? 1 : 0;
    }
    item_start[t + 1] = item_start[t] + count;
  }
  const std::size_t count = item_start[threads];
  std::unique_ptr<SortItem[]> owned(new SortItem[count]);
  SortItem* items = owned.get();
  platform::advise_large_pages(items, count * sizeof(SortItem));
  std::vector<std::vector<uint32_t>> counts(threads);
  run_parallel(threads, [&](unsigned t) {
    counts[t].assign(kBucketCount, 0);
    std::size_t at = item_start[t];
    for (std::size_t i = stretch_start[t]; i < stretch_start[t + 1]; ++i) {
      if (!in_database(database, input.records[i])) continue;
      items[at] = order.item(static_cast<uint32_t>(i), 0);
      ++counts[t][bucket_of(items[at])];
      ++at;
    }
  });
  std::vector<uint32_t> starts(kBucketCount + 1, 0);
  for (std::size_t b = 0; b < kBucketCount; ++b) {
    uint32_t in_bucket = 0;
    for (unsigned t = 0; t < threads; ++t) in_bucket += counts[t][b];
    starts[b + 1] = starts[b] + in_bucket;
  }
  counts.clear();
  place_in_buckets(items, starts);
  std::vector<Run> ranges;
  for (std::size_t b = 0; b < kBucketCount; ++b) {
    if (starts[b + 1] - starts[b] > 1) ranges.emplace_back(starts[b], starts[b + 1]);
  }
  // The largest buckets first, so that no thread is left with a large one at the end.
  std::sort(ranges.begin(), ranges.end(),
            [](const Run& a, const Run& b) { return a.second - a.first > b.second - b.first; });
  std::vector<Run> runs = sort_ranges(items, ranges, threads);
  // Level by level, the runs' next chunks are formed in record order: the records of the runs
  // lie all over the input, and a walk in sort order would wait on memory for nearly each.
  // Where a record of a run lies in the items, in the memory that then takes the result.
  std::vector<uint32_t> place;
  if (!runs.empty()) place.assign(record_count, kNoPlace);
  for (std::size_t offset = kChunkBytes; !runs.empty(); offset += kChunkBytes) {
    run_parallel(threads, [&](unsigned t) {
      const std::size_t end = runs.size() * (t + 1) / threads;
      for (std::size_t r = runs.size() * t / threads; r < end; ++r) {
        for (uint32_t at = runs[r].first; at < runs[r].second; ++at) place[items[at].record()] = at;
      }
    });
    run_parallel(threads, [&](unsigned t) {
      for (std::size_t i = stretch_start[t]; i < stretch_start[t + 1]; ++i) {
        if (place[i] == kNoPlace) continue;
        items[place[i]] = order.item(static_cast<uint32_t>(i), offset);
        place[i] = kNoPlace;
      }
    });
    runs = sort_ranges(items, runs, threads);
  }
  std::vector<uint32_t> records = std::move(place);
  records.resize(count);
  for (std::size_t i = 0; i < count; ++i) records[i] = items[i].record();
  return records;
}

namespace {

// Each of the threads that write a database has a buffer of this size; the writers of several
// databases may be at work at once.
constexpr std::size_t kStretchPiece = 256 << 10;

// A stretch of a database's lines, laid out and written by one thread: the lines of
// order[begin, end), from byte `offset` of the file on.
struct LineStretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  uint64_t offset = 0;
  uint64_t repeated_keys = 0;
  std::vector<std::pair<uint64_t, std::size_t>> index_lines;  // offset, place in order
  std::string error;
};

uint64_t line_length(const RecordsInput& input, uint32_t record) {
  return input.records[record].parsed.stored_length() + 2;
}

// Lays out and writes one stretch, in pieces of kStretchPiece bytes, and
// notes the lines that an index entry may need: the first record line and every line in which
// a block begins (the index takes nothing from the others).
bool write_stretch(const RecordsInput& input, const std::vector<uint32_t>& order,
                   uint32_t block_size, const platform::StagedFile& file, LineStretch& stretch,
                   std::atomic<uint64_t>& written) {
  std::unique_ptr<char[]> buffer(new char[kStretchPiece]);
  std::size_t buffered = 0;
  uint64_t offset = stretch.offset;
  uint64_t piece_offset = offset;
  const char* previous_call =
      stretch.begin > 0 ? input.records[order[stretch.begin - 1]].parsed.call : nullptr;
  for (std::size_t i = stretch.begin; i < stretch.end; ++i) {
    prefetch_ahead(input, stretch.end, i, [&](std::size_t at) { return order[at]; });
    const InputRecord& record = input.records[order[i]];
    const char* text = input.line_text(record);
    const std::size_t length = record.parsed.stored_length() + 2;
    if (kStretchPiece - buffered < length) {
      if (!file.write_at(buffer.get(), buffered, piece_offset, stretch.error)) return false;
      written += buffered;
      piece_offset += buffered;
      buffered = 0;
    }
    char* line = buffer.get() + buffered;
    std::memcpy(line, record.parsed.call, records::kCallSignLength);
    std::memcpy(line + records::kCallSignLength, text + record.parsed.rest_start,
                length - 2 - records::kCallSignLength);
    line[length - 2] = '\r';
    line[length - 1] = '\n';
    buffered += length;
    const uint64_t next_block = (offset + block_size - 1) / block_size * block_size;
    if (i == 0 || next_block < offset + length) stretch.index_lines.emplace_back(offset, i);
    offset += length;
    if (previous_call != nullptr &&
        std::memcmp(previous_call, record.parsed.call, records::kCallSignLength) == 0) {
      ++stretch.repeated_keys;
    }
    previous_call = record.parsed.call;
  }
  if (!file.write_at(buffer.get(), buffered, piece_offset, stretch.error)) return false;
  written += buffered;
  return true;
}

}  // namespace

bool write_sorted_database(format::Database database, const RecordsInput& input,
                           const std::vector<uint32_t>& order, uint32_t block_size,
                           platform::StagedFile& database_file, platform::StagedFile& index_file,
                           DatabaseOutcome& outcome, std::atomic<uint64_t>& written,
                           unsigned threads) {
  if (threads == 0) threads = 1;
  std::string first = database_first_line(database, order.size()) + "\r\n";
  if (!database_file.write_at(first.data(), first.size(), 0, outcome.error)) return false;
  written += first.size();
  // Each thread writes a stretch of the lines at the offset the lines before it give.
  std::vector<LineStretch> stretches(threads);
  for (unsigned t = 0; t < threads; ++t) {
    stretches[t].begin = order.size() * t / threads;
    stretches[t].end = order.size() * (t + 1) / threads;
  }
  run_parallel(threads, [&](unsigned t) {
    uint64_t bytes = 0;
    for (std::size_t i = stretches[t].begin; i < stretches[t].end; ++i) {
      if (i + kRecordsAhead < stretches[t].end) {
        __builtin_prefetch(&input.records[order[i + kRecordsAhead]]);
      }
      bytes += line_length(input, order[i]);
    }
    stretches[t].offset = bytes;  // the stretch's length until the offsets are summed
  });
  uint64_t offset = first.size();
  for (LineStretch& stretch : stretches) {
    const uint64_t length = stretch.offset;
    stretch.offset = offset;
    offset += length;
  }
  std::vector<char> ok(threads, 0);
  run_parallel(threads, [&](unsigned t) {
    ok[t] = write_stretch(input, order, block_size, database_file, stretches[t], written) ? 1 : 0;
  });
  for (unsigned t = 0; t < threads; ++t) {
    if (!ok[t]) {
      outcome.error = stretches[t].error;
      return false;
    }
  }
  database_file.written_to(offset);
  records::IndexBuilder index(database, block_size);
  index.add_line(0, first.size(), nullptr);
  for (const LineStretch& stretch : stretches) {
    outcome.repeated_keys += stretch.repeated_keys;
    for (const auto& [line_offset, at] : stretch.index_lines) {
      const InputRecord& record = input.records[order[at]];
      records::RecordFields fields = records::key_fields_of(input.line_text(record), record.parsed);
      index.add_line(line_offset, line_length(input, order[at]), &fields);
    }
  }
  if (database != format::Database::kCallsign) outcome.repeated_keys = 0;
  std::vector<unsigned char> index_bytes = index.file_bytes(offset);
  if (!index_file.write(index_bytes.data(), index_bytes.size(), outcome.error)) return false;
  outcome.lines = order.size();
  outcome.bytes = offset;
  outcome.index_entries =
      (index_bytes.size() - records::kIndexHeaderSize) / records::index_entry_size(database);
  return true;
}

bool write_database(format::Database database, const RecordsInput& input, uint32_t block_size,
                    platform::StagedFile& database_file, platform::StagedFile& index_file,
                    DatabaseOutcome& outcome, std::atomic<uint64_t>& written) {
  return write_sorted_database(database, input, sorted_records(database, input, 1), block_size,
                               database_file, index_file, outcome, written, 1);
}

}  // namespace keldrun::tools::build
