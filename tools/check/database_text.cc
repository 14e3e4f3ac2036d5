// SPDX-License-Identifier: MIT
// Reading a database and checking its file rules, record lines and order (see database_text.h).
#include "check/database_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/regular_file.h"
#include "records/call_sign.h"
#include "records/record_validation.h"

namespace keldrun::tools::check {

namespace {

constexpr std::size_t kLineRoom = 256;  // a line, CR LF included, is shorter than this
constexpr uint64_t kLargestDatabase = 0x7FFFFFFF;
// Bytes read at a time past the length the file had when it was opened.
constexpr std::size_t kGrowthRead = 1 << 16;

std::string byte_text(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

}  // namespace

// The view points into bytes, so it holds only while bytes is unchanged, and i must be below
// line_count(). At most one LF and then one CR are taken off: "AB\r\n" starting at 10 has end 14,
// cut to 13 and then 12, which leaves "AB".
std::string_view DatabaseText::line(std::size_t i) const {
  std::size_t start = line_starts[i];
  std::size_t end = i + 1 < line_starts.size() ? line_starts[i + 1] : bytes.size();
  if (end > start && bytes[end - 1] == '\n') --end;
  if (end > start && bytes[end - 1] == '\r') --end;
  return std::string_view(bytes).substr(start, end - start);
}

std::size_t DatabaseText::line_at(uint64_t offset) const {
  auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  return after == line_starts.begin() ? 0
                                      : static_cast<std::size_t>(after - line_starts.begin() - 1);
}

bool read_database(const std::string& path, format::Database database, DatabaseText& text,
                   ProblemList& problems) {
  std::string error;
  platform::RegularFileReader file;
  if (!file.open(path, error)) {
    problems.add("cannot be opened: " + error);
    return false;
  }
  text.database = database;
  if (file.size() > kLargestDatabase) {
    problems.add("longer than 2147483647 bytes; the door's offsets cannot reach past that");
    return false;
  }
  // Read into room of the file's own size, so that the text takes no more memory than its
  // bytes (a string grown as it is read would take up to twice as much); a file that grows
  // while it is read is read to its end all the same.
  text.bytes.clear();
  text.bytes.resize(static_cast<std::size_t>(file.size()));
  std::size_t have = 0;
  for (;;) {
    char beyond[kGrowthRead];
    // Once the text is full, reads go to the side buffer and are appended, so have and the size
    // grow together and full stays true. A file of 100 bytes at opening that yields 100 and then
    // 30 ends up with 130. A read of 0 ends the loop, so even a full text takes one more read.
    const bool full = have == text.bytes.size();
    char* into = full ? beyond : text.bytes.data() + have;
    long got = file.read(into, full ? sizeof beyond : text.bytes.size() - have, error);
    if (got < 0) {
      problems.add("cannot be opened: " + error);
      return false;
    }
    if (got == 0) break;
    if (full) text.bytes.append(beyond, static_cast<std::size_t>(got));
    have += static_cast<std::size_t>(got);
  }
  // A file that shrank gives fewer bytes than the room made for it; without this cut the zero
  // bytes from resize() would stay and be reported as NUL bytes.
  text.bytes.resize(have);
  if (text.bytes.size() > kLargestDatabase) {
    problems.add("longer than 2147483647 bytes; the door's offsets cannot reach past that");
    return false;
  }
  text.line_starts.clear();
  // Each line runs up to and including its LF, so none is empty, and the other checks rely on that
  // when they read bytes[end - 1]. "a\r\nb" gives starts 0 and 3, "a\r\n" only 0: no line follows
  // a final LF.
  for (std::size_t start = 0; start < text.bytes.size();) {
    text.line_starts.push_back(static_cast<uint32_t>(start));
    const void* newline = std::memchr(text.bytes.data() + start, '\n', text.bytes.size() - start);
    start =
        newline
            ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.bytes.data()) + 1
            : text.bytes.size();
  }
  return true;
}

bool has_unix_line_ends(const DatabaseText& text) {
  // The first CR LF settles the answer, so most of a large file need not be looked at. Without any
  // LF, as in an empty file, the result is false.
  bool any_line_end = false;
  for (std::size_t i = 0; i < text.line_count(); ++i) {
    std::size_t start = text.line_starts[i];
    std::size_t end = i + 1 < text.line_count() ? text.line_starts[i + 1] : text.bytes.size();
    if (text.bytes[end - 1] != '\n') continue;  // the last line, without a line end
    // The test against start keeps a line of a lone LF from looking at the byte before it, which
    // belongs to the previous line or, at the start of the text, does not exist.
    if (end - 1 > start && text.bytes[end - 2] == '\r') return false;
    any_line_end = true;
  }
  return any_line_end;
}

bool check_file_rules(const DatabaseText& text, ProblemList& problems) {
  std::size_t before = problems.size();
  if (text.bytes.empty()) problems.add("empty file; its first line is never searched");
  for (std::size_t i = 0; i < text.line_count(); ++i) {
    std::size_t start = text.line_starts[i];
    std::size_t end = i + 1 < text.line_count() ? text.line_starts[i + 1] : text.bytes.size();
    bool has_lf = text.bytes[end - 1] == '\n';
    std::size_t content_end = has_lf ? end - 1 : end;
    bool has_cr = has_lf && content_end > start && text.bytes[content_end - 1] == '\r';
    if (has_cr) --content_end;
    if (!has_lf) {
      problems.add(i + 1, start, "the last line has no line end (CR LF)");
    } else if (!has_cr) {
      problems.add(i + 1, start, "line ends in LF without CR");
    }
    // The length counts the line end: 253 characters with CR LF make 255 bytes and pass, 254 make
    // 256 and are reported.
    if (end - start >= kLineRoom) {
      problems.add(i + 1, start,
                   "line of " + std::to_string(end - start) +
                       " bytes; with its line end a line must be shorter than 256");
    }
    for (std::size_t k = start; k < content_end; ++k) {
      // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and fall
      // under the test for c < 0x20; they pass as text. A tab, 0x09, is reported as a control
      // byte.
      unsigned char c = static_cast<unsigned char>(text.bytes[k]);
      if (c == 0) {
        problems.add(i + 1, start, "NUL byte at column " + std::to_string(k - start + 1));
      } else if (c == '\r') {
        problems.add(i + 1, start, "stray CR at column " + std::to_string(k - start + 1));
      } else if (c == 0x1A) {
        problems.add(i + 1, start,
                     "Ctrl-Z at column " + std::to_string(k - start + 1) +
                         (k + 1 < text.bytes.size()
                              ? " with bytes after it; the door reports a read that meets it "
                                "as a damaged database"
                              : " ends the file's text for the door"));
      } else if (c < 0x20 || c == 0x7F) {
        problems.add(
            i + 1, start,
            "control byte " + byte_text(c) + " at column " + std::to_string(k - start + 1));
      } else {
        continue;
      }
      break;  // one byte problem a line is enough
    }
  }
  return problems.size() == before;
}

bool check_record_lines(const DatabaseText& text, ProblemList& problems) {
  std::size_t before = problems.size();
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    std::string_view line = text.line(i);
    // The chain below stops at the first test that fails, so record_values_valid sees only lines
    // with the right field count and state length. A wrong count also skips the call-sign test at
    // the end; a bad state code, value or target does not, so such a line can get two problems.
    records::RecordFields fields = records::split_stored_line(line);
    uint64_t offset = text.line_starts[i];
    if (fields.kind == records::LineKind::kCrossReference) {
      if (text.database != format::Database::kCallsign) {
        problems.add(i + 1, offset, "cross-reference outside the call-sign database");
        continue;
      }
      char target[records::kCallSignLength];
      if (!records::parse_call_sign(fields.field[format::kCrossReferenceTarget], target) ||
          records::written_call_sign(target) != fields.field[format::kCrossReferenceTarget]) {
        problems.add(i + 1, offset,
                     "cross-reference target \"" +
                         std::string(fields.field[format::kCrossReferenceTarget]) +
                         "\" is not a compact upper-case call sign");
      }
    } else if (fields.count != records::kFieldCount) {
      problems.add(i + 1, offset,
                   std::to_string(fields.count) + " fields; a record has " +
                       std::to_string(records::kFieldCount));
      continue;
    } else if (fields.field[format::kFieldState].size() !=
               format::record_field(format::kFieldState).room) {
      problems.add(i + 1, offset, "state code (field 7) is not two characters");
    } else if (std::string error; !records::record_values_valid(fields, error)) {
      problems.add(i + 1, offset, error);
    }
    if (!records::is_stored_call_sign(fields.field[format::kFieldCallSign])) {
      problems.add(i + 1, offset,
                   "field 0 \"" + std::string(fields.field[format::kFieldCallSign]) +
                       "\" is not a call sign in the six-character layout");
    }
  }
  return problems.size() == before;
}

bool check_cross_references(const DatabaseText& text, ProblemList& problems) {
  std::size_t before = problems.size();
  // The rules look a call sign up only when a cross-reference names it, so the lines they
  // need are the cross-references and the lines of the call signs they name; a record no
  // cross-reference names can have no problem and is left out, which keeps the tables small
  // (a tenth of the call-sign database where a tenth of the calls are vanity calls).
  std::unordered_set<std::string> named;
  // The first pass gathers the targets in the form parse_call_sign gives, which the second pass
  // compares with field 0. A target that does not parse is passed over here; check_record_lines
  // reports it.
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    std::string_view line = text.line(i);
    // A cross-reference holds its class mark; the many lines without one are not split.
    if (line.find(format::kCrossReferenceMark) == std::string_view::npos) continue;
    records::RecordFields fields = records::split_stored_line(line);
    if (fields.kind != records::LineKind::kCrossReference ||
        !records::is_stored_call_sign(fields.field[format::kFieldCallSign])) {
      continue;
    }
    char target[records::kCallSignLength];
    if (records::parse_call_sign(fields.field[format::kCrossReferenceTarget], target)) {
      named.emplace(target, records::kCallSignLength);
    }
  }
  std::vector<records::CallLine> lines;
  std::vector<std::size_t> line_index;
  // A cross-reference is kept whether or not another names it, a record only when one does. If A
  // refers to B, and B and C are records, the lines kept are A with target B, and B with an empty
  // target; C is dropped.
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    records::RecordFields fields = records::split_stored_line(text.line(i));
    if (!records::is_stored_call_sign(fields.field[format::kFieldCallSign])) continue;
    records::CallLine line{std::string(fields.field[format::kFieldCallSign]), ""};
    if (fields.kind == records::LineKind::kCrossReference) {
      char target[records::kCallSignLength];
      if (!records::parse_call_sign(fields.field[format::kCrossReferenceTarget], target)) continue;
      line.target.assign(target, records::kCallSignLength);
    } else if (named.count(line.call) == 0) {
      continue;
    }
    lines.push_back(std::move(line));
    // Entry n is the text line that lines[n] came from. The two vectors must grow together, since
    // a problem found at n is placed in the file through this entry.
    line_index.push_back(i);
  }
  named = {};
  std::vector<records::CrossReferenceProblem> found = records::cross_reference_problems(lines);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (found[n] == records::CrossReferenceProblem::kNone) continue;
    std::size_t i = line_index[n];
    std::string what = records::cross_reference_problem_text(found[n], lines[n]);
    if (found[n] == records::CrossReferenceProblem::kAbsentTarget) {
      // The text for kAbsentTarget must begin with this prefix of nine characters: another opening
      // would lose part of the message, and a text shorter than nine would make substr throw
      // std::out_of_range.
      problems.add_warning(i + 1, what.substr(std::strlen("warning: ")));
    } else {
      problems.add(i + 1, text.line_starts[i], what);
    }
  }
  return problems.size() == before;
}

// Only neighbours are compared, which is enough: if no line sorts before the one ahead of it, the
// whole file is in order. Equal keys pass.
bool check_sort_order(const DatabaseText& text, ProblemList& problems) {
  std::size_t before = problems.size();
  char previous[records::kSortKeyRoom];
  char current[records::kSortKeyRoom];
  std::size_t previous_length = 0;
  for (std::size_t i = 1; i < text.line_count(); ++i) {
    records::RecordFields fields = records::split_stored_line(text.line(i));
    std::size_t length = records::search_order_key(text.database, fields, current);
    if (i > 1) {
      // memcmp covers the length both keys have; when that part is equal, the shorter key comes
      // first. "ABC" followed by "AB" is equal over 2 bytes, and 3 > 2 reports it.
      int order = std::memcmp(previous, current, std::min(previous_length, length));
      if (order > 0 || (order == 0 && previous_length > length)) {
        problems.add(i + 1, text.line_starts[i],
                     std::string("out of order: sorts before line ") + std::to_string(i) + " in " +
                         records::database_title(text.database) + " order");
      }
    }
    // Taken over even after a problem, so that one line out of place is not held against all that
    // follow: with keys A, M, C, D only C is reported, since D is compared with C and not with M.
    std::memcpy(previous, current, length);
    previous_length = length;
  }
  return problems.size() == before;
}

}  // namespace keldrun::tools::check
