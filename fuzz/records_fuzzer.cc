// SPDX-License-Identifier: MIT
// libFuzzer targets over a records file: records_fuzzer parses every line as
// `keldrun-admin build` does and checks each accepted line against the promises of
// record_fields.h (stored form within its length, a stored call sign, the stored line splitting
// back into the same fields). builder_fuzzer (built with KELDRUN_FUZZ_WRITE_DATABASES) also
// writes the four databases and indexes into a scratch directory and reads them back: each
// line a stored line with CR LF, in search order, and the index entries ascending. It is much
// slower (every input writes and syncs eight files), hence the two targets.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "build/database_writer.h"
#include "build/records_input.h"
#include "cli/progress_bar.h"
#include "platform/staged_file.h"
#include "records/database_keys.h"
#include "records/index_file.h"
#include "records/record_fields.h"

namespace {

using keldrun::tools::build::InputRecord;
using keldrun::tools::build::RecordsInput;
namespace records = keldrun::tools::records;
namespace platform = keldrun::platform;

// Runs fuzz bytes through the records parser and turns a broken promise into an abort, which
// libFuzzer reports together with the input. LLVMFuzzerInitialize runs once and sets this path;
// LLVMFuzzerTestOneInput then runs for each input and hands the accepted records to
// check_parsed_line. In the database build it goes on to write, commit and read back the files for
// check_database. The directory is shared by all inputs of the process, and the file names in it
// are the same for each.
std::string scratch_dir;

// `detail` need not end in a NUL, so its length is passed as the precision.
[[noreturn]] void broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "records fuzzer: %s: [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// Runs as an exit handler, so errors are dropped rather than thrown. An abort skips exit handlers,
// and the files of a failing input then stay behind.
void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_dir, ignored);
}

// Rebuilds the stored line from the parsed call sign and the input text from rest_start on, splits
// it again and compares the result with the fields the parser found.
void check_parsed_line(const RecordsInput& input, const InputRecord& record) {
  const records::ParsedLine& parsed = record.parsed;
  const char* text = input.line_text(record);
  bool cross_reference = parsed.kind == records::LineKind::kCrossReference;
  if (parsed.field_count !=
      (cross_reference ? records::kCrossReferenceFieldCount : records::kFieldCount)) {
    broken("field count");
  }
  if (parsed.stored_length() > records::kLongestStoredLine) broken("stored line too long");
  // Must come before the append below, where the unsigned difference length - rest_start would
  // otherwise wrap around.
  if (parsed.rest_start > parsed.length) broken("rest_start past the line");
  std::string_view call(parsed.call, records::kCallSignLength);
  if (!records::is_stored_call_sign(call)) broken("field 0 is no stored call sign", call);
  std::string stored(call);
  stored.append(text + parsed.rest_start, parsed.length - parsed.rest_start);
  // Read as unsigned, since bytes above 127 are allowed here and would count as below 0x20 where
  // char is signed.
  for (unsigned char c : stored) {
    if (c < 0x20 || c == 0x7F) broken("control byte in a stored line", stored);
  }
  records::RecordFields fields = records::fields_of(text, parsed);
  records::RecordFields again = records::split_stored_line(stored);
  // Equal counts are settled first, so that the loop can use one index for both field lists.
  if (again.count != fields.count || again.kind != fields.kind) broken("split count", stored);
  for (std::size_t n = 0; n < fields.count; ++n) {
    if (again.field[n] != fields.field[n]) broken("split field", stored);
  }
  if (!cross_reference) {
    for (std::size_t n = 0; n <= 8; ++n) {
      for (char c : fields.field[n]) {
        if (c >= 'a' && c <= 'z') broken("lower case in fields 0 to 8", stored);
      }
    }
    if (fields.field[7].size() != 2) broken("state code", stored);
  }
}

// A file that cannot be opened reads as empty, which check_database reports as a database without
// a first line.
[[maybe_unused]] std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Checks the database text line by line first, then the index against it: mark, block size,
// database length, entry count and the order of the entries.
[[maybe_unused]] void check_database(keldrun::format::Database database, const std::string& text,
                                     const std::string& index, uint32_t block_size) {
  // The first line is the file's title line, never a record.
  size_t start = text.find("\r\n");
  if (start == std::string::npos) broken("database without a first line");
  start += 2;
  std::string previous_key;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) broken("database line without CR LF");
    std::string_view line(text.data() + start, end - start);
    records::RecordFields fields = records::split_stored_line(line);
    // A full record is recognised by its field count, a cross reference by its kind alone.
    if (fields.count != records::kFieldCount && fields.kind != records::LineKind::kCrossReference) {
      broken("database line is no stored line", line);
    }
    if (line.size() > records::kLongestStoredLine) broken("database line too long", line);
    char key[records::kSortKeyRoom];
    std::string current(key, records::search_order_key(database, fields, key));
    // Only a smaller key is an error; lines with equal keys may follow one another.
    if (current < previous_key) broken("database out of search order", line);
    previous_key = current;
    start = end + 2;
  }
  // decode_index_header gets a bare pointer without a length, so the size has to be checked before
  // the call.
  if (index.size() < records::kIndexHeaderSize) broken("index shorter than its header");
  records::IndexFileHeader header =
      records::decode_index_header(reinterpret_cast<const unsigned char*>(index.data()));
  if (!records::has_index_mark(header, database)) broken("index mark");
  if (header.block_size != block_size || header.database_length != text.size()) {
    broken("index header");
  }
  size_t entry_size = records::index_entry_size(database);
  // This also bounds the loop below: once the size matches entry_count exactly, each entry it
  // compares lies inside `index`.
  if (header.entry_size != entry_size ||
      index.size() != records::kIndexHeaderSize + entry_size * header.entry_count) {
    broken("index size");
  }
  const auto* entries =
      reinterpret_cast<const unsigned char*>(index.data()) + records::kIndexHeaderSize;
  // Compares each entry with the one before it, so an index of one entry or none passes.
  for (int n = 1; n < header.entry_count; ++n) {
    if (records::compare_index_entries(database, entries + (n - 1) * entry_size,
                                       entries + n * entry_size) > 0) {
      broken("index entries out of order");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and is copied
  // only afterwards.
  char pattern[] = "/dev/shm/kdrfXXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  scratch_dir = pattern;
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The result -1 tells libFuzzer to keep the input out of its corpus.
  if (size > (1 << 20)) return -1;
  RecordsInput input;
  // libFuzzer's data must not be changed and has no terminator, so the parser gets its own copy
  // with a NUL after it; input.size leaves that NUL out.
  input.text.reset(new char[size + 1]);
  std::memcpy(input.text.get(), data, size);
  input.text[size] = '\0';
  input.size = size;
  keldrun::tools::cli::ProgressBar progress(false);
  keldrun::tools::build::parse_records(input, progress);
  for (const InputRecord& record : input.records) check_parsed_line(input, record);
  for (const auto& rejected : input.rejected) {
    // Refusing a line is a normal outcome, but it has to come with an explanation.
    if (rejected.reason.empty()) broken("a refused line without a reason");
  }

#ifdef KELDRUN_FUZZ_WRITE_DATABASES
  // Small blocks, so that even a short input spreads over several index entries.
  const uint32_t block_size = 64 + (size % 7) * 97;
  platform::StagedFile database_files[records::kDatabaseCount];
  platform::StagedFile index_files[records::kDatabaseCount];
  std::string error;
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    keldrun::format::Database database = records::kAllDatabases[d];
    if (!database_files[d].open(scratch_dir, records::database_file_name(database), error) ||
        !index_files[d].open(scratch_dir, records::index_file_name(database), error)) {
      broken("cannot open scratch files", error);
    }
    keldrun::tools::build::DatabaseOutcome outcome;
    std::atomic<uint64_t> written{0};
    if (!keldrun::tools::build::write_database(database, input, block_size, database_files[d],
                                               index_files[d], outcome, written)) {
      broken("write_database failed", outcome.error);
    }
  }
  std::vector<platform::StagedFile*> order;
  for (int d = 0; d < records::kDatabaseCount; ++d) {
    order.push_back(&index_files[d]);
    order.push_back(&database_files[d]);
  }
  // All four databases are written before this single commit. The checks then open the files by
  // name, so they cover the commit as well as the writing.
  if (!platform::commit_all(order, scratch_dir, error)) broken("commit failed", error);
  for (keldrun::format::Database database : records::kAllDatabases) {
    check_database(database, read_whole(scratch_dir + "/" + records::database_file_name(database)),
                   read_whole(scratch_dir + "/" + records::index_file_name(database)), block_size);
  }
#endif
  return 0;
}
