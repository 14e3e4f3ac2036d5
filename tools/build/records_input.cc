// SPDX-License-Identifier: MIT
// Reading and parsing the records file (see records_input.h).
#include "build/records_input.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <unordered_set>

#include "platform/memory_advice.h"
#include "platform/regular_file.h"
#include "records/record_validation.h"

namespace keldrun::tools::build {

namespace {
constexpr uint64_t kLargestInput = 0xFFFFFFFFull;  // offsets into the buffer are 32-bit
constexpr std::size_t kReadChunk = 16 << 20;
constexpr char kControlZ = 0x1A;

// A Ctrl-Z ends a DOS text. One with bytes after it leaves the file saying two things (the
// text up to it, and lines after it that DOS tools never see), so the whole file is refused,
// whether or not bad lines may be set aside. False with `error` naming line and column.
bool has_no_text_after_control_z(const std::string& path, const char* text, uint64_t size,
                                 std::string& error) {
  const void* found = std::memchr(text, kControlZ, size);
  if (found == nullptr) return true;
  const uint64_t at = static_cast<uint64_t>(static_cast<const char*>(found) - text);
  if (at + 1 == size) return true;  // the last byte: a bad line of its own, as any control byte
  const uint64_t line = 1 + static_cast<uint64_t>(std::count(text, text + at, '\n'));
  const char* line_start = text + at;
  while (line_start > text && line_start[-1] != '\n') --line_start;
  error = path + ":" + std::to_string(line) + ": Ctrl-Z at column " +
          std::to_string(text + at - line_start + 1) +
          " with bytes after it (a Ctrl-Z ends the text); nothing written";
  return false;
}
}  // namespace

unsigned build_threads() {
  return std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
}

bool read_records_file(const std::string& path, RecordsInput& input, std::string& error) {
  platform::RegularFileReader file;
  if (!file.open(path, error)) {
    error = path + ": cannot open: " + error;
    return false;
  }
  uint64_t size = file.size();
  if (size > kLargestInput) {
    error = path + ": too large (4 GB at most)";
    return false;
  }
  input.text.reset(new char[size + 1]);
  platform::advise_large_pages(input.text.get(), size + 1);
  // Pieces read by threads of their own: the copies out of the system's cache, and the first
  // touch of each page of the buffer, are shared out.
  const unsigned threads = build_threads();
  std::vector<uint64_t> got(threads, 0);
  std::vector<std::string> errors(threads);
  std::vector<std::thread> readers;
  for (unsigned t = 0; t < threads; ++t) {
    readers.emplace_back([&, t] {
      const uint64_t begin = size * t / threads;
      const uint64_t end = size * (t + 1) / threads;
      while (begin + got[t] < end) {
        const uint64_t left = end - begin - got[t];
        long n = file.read_at(input.text.get() + begin + got[t],
                              left < kReadChunk ? left : kReadChunk, begin + got[t], errors[t]);
        if (n <= 0) return;  // an error, or the file shrank while being read
        got[t] += static_cast<uint64_t>(n);
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  uint64_t done = 0;
  for (unsigned t = 0; t < threads; ++t) {
    if (!errors[t].empty()) {
      error = path + ": cannot read: " + errors[t];
      return false;
    }
    done += got[t];
    if (got[t] < size * (t + 1) / threads - size * t / threads) break;  // the file shrank
  }
  input.size = done;
  input.text[done] = '\0';
  return has_no_text_after_control_z(path, input.text.get(), done, error);
}

namespace {

// The lines of one stretch of the buffer; line numbers count from 1 within the stretch.
struct ParsedStretch {
  std::vector<InputRecord> records;
  std::vector<RejectedLine> rejected;
  uint64_t lines = 0;
  uint64_t cross_references = 0;
  uint64_t blank_lines = 0;
};

void parse_stretch(char* text, uint64_t begin, uint64_t end, ParsedStretch& out) {
  uint64_t position = begin;
  std::string reason;
  while (position < end) {
    ++out.lines;
    char* start = text + position;
    auto* newline = static_cast<char*>(std::memchr(start, '\n', end - position));
    uint64_t length = newline ? static_cast<uint64_t>(newline - start) : end - position;
    uint64_t next = position + length + (newline ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') --length;
    if (length == 0) {
      ++out.blank_lines;
      position = next;
      continue;
    }
    InputRecord record;
    record.text_offset = static_cast<uint32_t>(position);
    if (records::parse_records_line(start, length, record.parsed, reason)) {
      if (record.parsed.kind == records::LineKind::kCrossReference) ++out.cross_references;
      out.records.push_back(record);
    } else {
      out.rejected.push_back({out.lines, position, length, reason});
    }
    position = next;
  }
}

constexpr uint64_t kStretchSize = 8 << 20;  // smaller inputs are parsed in one piece

// The six characters of a stored call sign as one number, for a set of them.
uint64_t call_sign_number(const char call[records::kCallSignLength]) {
  uint64_t number = 0;
  for (std::size_t i = 0; i < records::kCallSignLength; ++i) {
    number = (number << 8) | static_cast<unsigned char>(call[i]);
  }
  return number;
}

}  // namespace

void parse_records(RecordsInput& input, cli::ProgressBar& progress) {
  progress.step("checking", input.size);
  char* text = input.text.get();
  unsigned threads = build_threads();
  uint64_t pieces = std::min<uint64_t>(threads, input.size / kStretchSize + 1);
  // Stretch boundaries fall right after a line feed.
  std::vector<uint64_t> bounds = {0};
  for (uint64_t p = 1; p < pieces; ++p) {
    uint64_t at = std::max(bounds.back(), input.size * p / pieces);
    const void* newline = std::memchr(text + at, '\n', input.size - at);
    at = newline ? static_cast<uint64_t>(static_cast<const char*>(newline) - text) + 1 : input.size;
    bounds.push_back(at);
  }
  bounds.push_back(input.size);
  std::vector<ParsedStretch> stretches(bounds.size() - 1);
  std::vector<std::thread> workers;
  for (std::size_t p = 0; p < stretches.size(); ++p) {
    stretches[p].records.reserve((bounds[p + 1] - bounds[p]) / 64 + 16);
    workers.emplace_back(parse_stretch, text, bounds[p], bounds[p + 1], std::ref(stretches[p]));
  }
  for (auto& worker : workers) worker.join();
  std::size_t total = 0;
  for (const ParsedStretch& stretch : stretches) total += stretch.records.size();
  input.records.reserve(total);
  platform::advise_large_pages(input.records.data(), total * sizeof(InputRecord));
  uint64_t lines_before = 0;
  for (ParsedStretch& stretch : stretches) {
    input.records.insert(input.records.end(), stretch.records.begin(), stretch.records.end());
    std::vector<InputRecord>().swap(stretch.records);
    for (RejectedLine& line : stretch.rejected) {
      line.line_number += lines_before;
      input.rejected.push_back(std::move(line));
    }
    lines_before += stretch.lines;
    input.cross_references += stretch.cross_references;
    input.blank_lines += stretch.blank_lines;
  }
  progress.update(input.size);
}

void check_cross_references(RecordsInput& input, std::vector<WarnedLine>& warnings) {
  if (input.cross_references == 0) return;
  // The cross-references, then the records they name: all the lines the rules look at, which
  // keeps the tables small however large the file.
  std::vector<records::CallLine> lines;
  std::vector<std::size_t> record_of;
  std::unordered_set<uint64_t> targets;
  for (std::size_t i = 0; i < input.records.size(); ++i) {
    const InputRecord& record = input.records[i];
    if (record.parsed.kind != records::LineKind::kCrossReference) continue;
    records::RecordFields fields = records::fields_of(input.line_text(record), record.parsed);
    char target[records::kCallSignLength];
    if (!records::parse_call_sign(fields.field[format::kCrossReferenceTarget], target))
      continue;  // refused by the parse
    lines.push_back({std::string(record.parsed.call, records::kCallSignLength),
                     std::string(target, records::kCallSignLength)});
    record_of.push_back(i);
    targets.insert(call_sign_number(target));
  }
  // The records that the cross-references name, found by threads of their own over stretches
  // of the records and listed in file order.
  const unsigned threads = build_threads();
  std::vector<std::vector<std::size_t>> named(threads);
  std::vector<std::thread> finders;
  for (unsigned t = 0; t < threads; ++t) {
    finders.emplace_back([&, t] {
      const std::size_t end = input.records.size() * (t + 1) / threads;
      for (std::size_t i = input.records.size() * t / threads; i < end; ++i) {
        const InputRecord& record = input.records[i];
        if (record.parsed.kind == records::LineKind::kCrossReference) continue;
        if (targets.count(call_sign_number(record.parsed.call)) != 0) named[t].push_back(i);
      }
    });
  }
  for (std::thread& finder : finders) finder.join();
  for (const std::vector<std::size_t>& stretch : named) {
    for (std::size_t i : stretch) {
      lines.push_back({std::string(input.records[i].parsed.call, records::kCallSignLength), ""});
      record_of.push_back(i);
    }
  }
  std::vector<records::CrossReferenceProblem> problems = records::cross_reference_problems(lines);
  // Line numbers, counted once through the text up to the last line that needs one.
  std::vector<std::pair<uint64_t, std::size_t>> flagged;  // text offset, index into lines
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (problems[n] != records::CrossReferenceProblem::kNone) {
      flagged.emplace_back(input.records[record_of[n]].text_offset, n);
    }
  }
  if (flagged.empty()) return;
  std::sort(flagged.begin(), flagged.end());
  std::vector<bool> refused(input.records.size(), false);
  uint64_t line_number = 1;
  uint64_t counted_to = 0;
  const char* text = input.text.get();
  for (const auto& [offset, n] : flagged) {
    for (; counted_to < offset; ++counted_to) {
      if (text[counted_to] == '\n') ++line_number;
    }
    std::string reason = records::cross_reference_problem_text(problems[n], lines[n]);
    if (problems[n] == records::CrossReferenceProblem::kAbsentTarget) {
      warnings.push_back({line_number, reason});
      continue;
    }
    const InputRecord& record = input.records[record_of[n]];
    const char* start = text + record.text_offset;
    const char* end =
        static_cast<const char*>(std::memchr(start, '\n', input.size - record.text_offset));
    uint64_t length = end ? static_cast<uint64_t>(end - start) : input.size - record.text_offset;
    if (length > 0 && start[length - 1] == '\r') --length;
    input.rejected.push_back({line_number, record.text_offset, length, reason});
    refused[record_of[n]] = true;
    --input.cross_references;
  }
  std::sort(
      input.rejected.begin(), input.rejected.end(),
      [](const RejectedLine& a, const RejectedLine& b) { return a.line_number < b.line_number; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < input.records.size(); ++i) {
    if (!refused[i]) input.records[kept++] = input.records[i];
  }
  input.records.resize(kept);
}

}  // namespace keldrun::tools::build
