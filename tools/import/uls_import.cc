// SPDX-License-Identifier: MIT
// Joining the US licence dump into builder records (see uls_import.h).
//
// Memory holds one small entry per HD.dat row (identifier and fate) and one per active licence
// (call sign, dates, class, previous call, trustee); EN.dat, the only file with long texts, is
// read last and each record is written as its licensee row goes by.
#include "import/uls_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include "cli/progress_bar.h"
#include "format/record_line.h"
#include "import/daily_changes.h"
#include "import/dat_records.h"
#include "import/dump_files.h"
#include "import/line_reader.h"
#include "import/record_date.h"
#include "import/record_line.h"
#include "import/record_text.h"
#include "import/record_writer.h"
#include "import/uls_columns.h"
#include "import/zip_archive.h"

namespace keldrun::tools {
namespace {

using CallText = std::array<char, 11>;  // up to 10 characters and a NUL

// Text longer than 10 characters is cut. The array starts zeroed, so the last byte stays NUL and
// equal call signs are equal in all 11 bytes, which the sorts and the binary search on CallText
// depend on.
CallText to_call_text(const std::string& text) {
  CallText call{};
  std::size_t length = std::min(text.size(), call.size() - 1);
  std::memcpy(call.data(), text.data(), length);
  return call;
}

std::string from_call_text(const CallText& call) {
  return std::string(call.data());
}

// Made by read_headers, filled in by read_amateur and turned into a record by read_entity. The
// fate stays kKept until settle_headers, read_entity or count_headers finds a reason to leave the
// licence out.
struct ActiveLicence {
  std::uint32_t usi = 0;
  RowReason fate = RowReason::kKept;
  char service = 'A';  // 'A' for HA, 'V' for HV
  // Stays 0 when there is no AM row or its class is not a single letter; read_entity takes 0
  // together with a trustee as the sign of a club.
  char operator_class = 0;
  bool has_am_row = false;
  bool has_en_row = false;
  bool emitted = false;
  std::uint16_t am_source = 0;   // the file its AM row came from
  std::int32_t grant_order = 0;  // yyyymmdd, 0 when unknown
  CallText call{};
  // Room for five characters and a NUL, the form store() leaves them in.
  std::array<char, 6> grant{}, expiry{}, last_action{};
  CallText previous_call{};
  CallText trustee_call{};
};

// Kept for inactive, non-amateur and malformed rows too, so that licence_for can tell why an AM or
// EN row has no licence to go to.
struct HeaderFate {
  std::uint32_t usi;
  RowReason fate;         // kKept: see the active licence
  std::uint16_t source;   // the file its row came from
  // Has a meaning only when the row made an active licence. Other rows carry 0, which is also a
  // real index, so test the fate before using it.
  std::uint32_t licence;  // index into the active licences
};

// The files of an import are numbered as the report lists them: the weekly's HD, AM and EN,
// then each applied daily's.
constexpr std::size_t kFilesPerDump = 3;

// Field counts of the three record types: every layout the dump has been published in (the
// types grew by appending fields), and the fewest that hold every position the importer
// reads. Each row is judged on its own against these, so that one row with a "|" inside a
// value is one malformed row, whatever row it is.
struct Layout {
  // Also gives the file name, "HD" becoming "HD.dat", and the row type handed to DatRecordReader.
  const char* type;
  std::initializer_list<std::size_t> widths;  // current layout last
  std::size_t needed;
  bool known_width(std::size_t fields) const {
    for (std::size_t width : widths) {
      if (fields == width) return true;
    }
    return false;
  }
  std::string widths_text() const {
    std::string text;
    for (std::size_t width : widths) text += (text.empty() ? "" : ", ") + std::to_string(width);
    return text;
  }
};
// The last number is the highest column read plus one: the last action date is column 43, so 44
// fields are needed; likewise 15 gives 16 for AM and 23 gives 24 for EN. Reading a further column
// means raising it.
const Layout kHeaderLayout{"HD", {50, 51, 55, 59}, 44};
const Layout kAmateurLayout{"AM", {18}, 16};
const Layout kEntityLayout{"EN", {27, 30}, 24};

// Compares addresses, not contents: the argument must be one of the three constants above, since a
// copy of the HD or EN layout would get the amateur columns.
const std::vector<ColumnRule>& columns_of(const Layout& layout) {
  if (&layout == &kHeaderLayout) return uls_header_columns();
  if (&layout == &kEntityLayout) return uls_entity_columns();
  return uls_amateur_columns();
}

std::size_t widest(const Layout& layout) {
  std::size_t most = 0;
  for (std::size_t width : layout.widths) most = std::max(most, width);
  return most;
}

// "field 35" or "fields 8, 16", numbered from 1 as the published layouts number them.
std::string field_list(const std::vector<std::size_t>& columns) {
  std::string text = columns.size() == 1 ? "field " : "fields ";
  for (std::size_t n = 0; n < columns.size(); ++n) {
    text += (n == 0 ? "" : ", ") + std::to_string(columns[n] + 1);
  }
  return text;
}

// Gives `record` the repaired fields: its text again, with the "|" inside a joined value
// turned into the blank the importer would make of it, so that the fields split from it
// again (as a daily's kept rows are) are the repaired ones.
void take_repair(DatRecord& record, const StrayRepair& repair) {
  // The repaired fields are views into the row's old text, so the new text is built apart and
  // moved in when all of them are copied. After that the views in the repair must not be used.
  std::string text;
  for (std::size_t n = 0; n < repair.fields.size(); ++n) {
    if (n > 0) text += '|';
    std::size_t start = text.size();
    text.append(repair.fields[n]);
    // Scans from the start of this field on, so the separator just added before it stays. A joined
    // "SMITH|JONES" becomes "SMITH JONES", and splitting the text again gives the same number of
    // fields as the repair.
    for (std::size_t at = start; at < text.size(); ++at) {
      if (text[at] == '|') text[at] = ' ';
    }
  }
  record.text = std::move(text);
  split_fields(record);
}

// At most nine digits are taken, so the largest value is 999,999,999, which fits 32 bits and needs
// no overflow check. On failure the caller's usi is left alone.
bool parse_usi(std::string_view text, std::uint32_t& usi) {
  if (text.empty() || text.size() > 9) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  usi = value;
  return true;
}

// Picks the year, month and day digits by position, so "07/04/2019" gives 20190704 and a plain
// number comparison orders dates. The separators and the calendar are not checked; anything
// unreadable gives 0, which ranks as the oldest grant.
std::int32_t date_order(std::string_view text) {
  if (text.size() != 10) return 0;
  std::int32_t value = 0;
  for (std::size_t at : {6, 7, 8, 9, 0, 1, 3, 4}) {
    if (text[at] < '0' || text[at] > '9') return 0;
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

template <std::size_t N>
void store(std::array<char, N>& to, const std::string& text) {
  // Clearing first and copying at most N - 1 bytes leaves a NUL at the end, which read_entity
  // needs when it takes data() as a C string.
  to.fill(0);
  std::memcpy(to.data(), text.data(), std::min(text.size(), N - 1));
}

class UlsImporter {
 public:
  // The options and the report are held by reference and must outlive the importer.
  UlsImporter(const UlsImportOptions& options, UlsImportReport& report, std::FILE* errors)
      : options_(options), report_(report), errors_(errors), progress_(options.progress) {}

  bool run();

 private:
  // Reads every record of one file of `dump` (the file numbered `source`), handing the
  // well-formed ones to `take`.
  template <typename Take>
  bool read_file(DumpFiles& dump, const Layout& layout, std::size_t source, Take take);
  // A malformed HD.dat row whose identifier can still be read: its EN.dat and AM.dat rows
  // are then counted as belonging to a malformed header. In a daily it replaces its
  // licence's rows all the same, so the licence leaves as it would from a weekly.
  void note_malformed_header(const Layout& layout, const DatRecord& record);
  // The creation date of `dump` from its counts file; false with the reason printed.
  bool read_creation_date(DumpFiles& dump, CreationDate& date);
  // Orders the dailies, refuses duplicates, unreadable dates and (unless allowed) missing
  // days, and reads the ones that apply into daily_.
  bool load_dailies();
  // Hands the dailies' rows of one type to `take`, as rows of the files they came from.
  template <typename Take>
  void take_daily_rows(const Layout& layout, Take take);
  // The reference is good until report_.files grows, as it does in load_dailies for each file of a
  // daily, so fetch it again after that.
  FileCounts& counts_of(std::size_t source) { return report_.files[source]; }
  // A malformed EN.dat row of the weekly that names itself a licensee row ("L" in its sixth
  // field, which comes before any free text) with an identifier that can be read: a licence
  // left without a licensee row for that is counted as such, not as one that has none.
  void note_malformed_entity(const Layout& layout, const DatRecord& record) {
    std::uint32_t usi = 0;
    // The type is compared as it stands in the row, without clean_text. Rows of a daily are passed
    // over while they are being loaded.
    if (&layout == &kEntityLayout && !loading_daily_ && record.field.size() > kEntityType &&
        record.field[kEntityType] == "L" && parse_usi(record.field[kUlsSystemIdentifier], usi)) {
      malformed_licensee_rows_.push_back(usi);
    }
  }
  bool checked_usi(const DatRecord& record, const std::string& file, FileCounts& counts,
                   std::uint32_t& usi);
  void reject(FileCounts& counts, const std::string& file, std::uint64_t line,
              const std::string& what);
  void read_headers(const DatRecord& record, const std::string& file, FileCounts& counts);
  void settle_headers();
  // The active licence of `usi`, or null with the reason the row is left out counted.
  ActiveLicence* licence_for(std::uint32_t usi, FileCounts& counts);
  void read_amateur(const DatRecord& record, const std::string& file, FileCounts& counts);
  void read_entity(const DatRecord& record, const std::string& file, FileCounts& counts);
  std::string date_field(std::string_view text, DateReading reading);
  void write_cross_references();
  void count_headers();

  const UlsImportOptions& options_;
  UlsImportReport& report_;
  std::FILE* errors_;
  cli::ProgressBar progress_;
  DumpFiles dump_;
  RecordWriter writer_;
  RejectList rejects_;
  // Grows while HD rows are read. settle_headers then sorts it by identifier for licence_for to
  // search, so nothing may be added after that.
  std::vector<HeaderFate> fates_;
  // Grows only while HD rows are read; later code holds pointers and indexes into it, so it must
  // not be reordered or added to once settle_headers has run.
  std::vector<ActiveLicence> licences_;
  std::vector<CallText> active_calls_;                  // sorted; every active amateur call sign
  // Indexes into licences_. Whether an AM row counts as kept depends on the licensee row, which is
  // read later, so run() counts these rows at the end.
  std::vector<std::uint32_t> am_rows_;                  // licences whose AM row was taken
  std::vector<std::uint32_t> malformed_licensee_rows_;  // identifiers, sorted once EN is read
  DailyChanges daily_;
  std::vector<std::string> source_names_;  // each file's name in messages, by number
  // Set by read_file and take_daily_rows before they hand on any row, because the row handlers
  // store it with what they keep.
  std::size_t source_ = 0;                 // the file whose rows are being read
  bool loading_daily_ = false;             // reading a daily's rows into daily_
  bool reading_weekly_ = false;            // reading the weekly's rows: skip the replaced
};

// When the identifier cannot be read nothing is noted, and the licence's other rows are later
// counted as having no header row.
void UlsImporter::note_malformed_header(const Layout& layout, const DatRecord& record) {
  std::uint32_t usi = 0;
  if (&layout != &kHeaderLayout || record.field.size() <= kUlsSystemIdentifier ||
      !parse_usi(record.field[kUlsSystemIdentifier], usi)) {
    return;
  }
  if (loading_daily_) {
    // The row's text is left empty; the malformed flag makes take_daily_rows record a fate for it
    // instead of splitting it into fields.
    DailyRow row;
    row.line = record.line;
    row.source = static_cast<std::uint16_t>(source_);
    row.malformed = true;
    daily_.add_header(usi, std::move(row));
    return;
  }
  // A weekly row that a daily replaces must leave no fate. It would come before the daily's row
  // for the same identifier, and settle_headers would then mark the daily's row as the repeat.
  if (reading_weekly_ && daily_.replaces_header(usi)) return;
  fates_.push_back({usi, RowReason::kHeaderMalformed, static_cast<std::uint16_t>(source_), 0});
}

// Counts the row as malformed and lists it in one step, so callers must not count it again and
// should leave the row at once.
void UlsImporter::reject(FileCounts& counts, const std::string& file, std::uint64_t line,
                         const std::string& what) {
  counts.add(RowReason::kMalformed);
  rejects_.add(file, line, what);
}

// Sorts rows out in a fixed order: too long, wrong type, too few fields, unknown width with a try
// at repair, and then the handler. A bad row is counted and passed over; false means the file
// could not be opened or read to its end.
template <typename Take>
bool UlsImporter::read_file(DumpFiles& dump, const Layout& layout, std::size_t source_number,
                            Take take) {
  std::string name = std::string(layout.type) + ".dat";
  std::string error;
  std::unique_ptr<ByteSource> source = dump.file(name, error);
  if (source == nullptr) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
    return false;
  }
  source_ = source_number;
  FileCounts& counts = counts_of(source_number);
  const std::string& file = source->name();
  // Kept by number because take_daily_rows needs the name for messages after this source is
  // closed.
  source_names_[source_number] = file;
  LineReader lines(*source);
  DatRecordReader records(lines, layout.type);
  DatRecord record;
  progress_.step(name, source->size());
  std::uint64_t seen = 0;
  while (records.next(record)) {
    ++counts.rows;
    // The mask lets through one row in 16,384, which keeps the progress display from slowing the
    // loop.
    if ((++seen & 0x3FFF) == 0) progress_.update(lines.bytes_read());
    // Tested before the field count, because the rest of the line was dropped and the count says
    // nothing about the row. The identifier stands near the start and may still be whole.
    if (record.too_long) {
      note_malformed_header(layout, record);
      reject(counts, file, record.line,
             "longer than " + std::to_string(lines.longest_line()) + " bytes, more than any " +
                 layout.type + " row holds (no line end?); the rest of it was passed over");
      continue;
    }
    // A line of another type has no identifier that could be read by this layout, so it is
    // rejected without a note for its licence.
    if (record.stray) {
      reject(counts, file, record.line, std::string("line does not start with ") + layout.type);
      continue;
    }
    std::size_t fields = record.field.size();
    // Guards the fixed positions the handlers read without a check: an HD row of 43 fields has no
    // column 43, where the last action date stands.
    if (fields < layout.needed) {
      note_malformed_header(layout, record);
      note_malformed_entity(layout, record);
      reject(counts, file, record.line,
             std::to_string(fields) + " fields, at least " + std::to_string(layout.needed) +
                 " needed");
      continue;
    }
    if (!layout.known_width(fields)) {
      StrayRepair repair;
      // Only a row wider than the current layout is tried. An EN row of 31 fields is tried as 30
      // columns with one join, then as 27 with four; one of 28 fields is rejected without a try.
      if (fields > widest(layout)) {
        repair = repair_stray_separators(record.field, columns_of(layout),
                                         std::vector<std::size_t>(layout.widths));
      }
      if (repair.outcome == StrayRepair::Outcome::kRepaired) {
        ++counts.repaired;
        rejects_.add_repaired(file, record.line,
                              "repaired: " + std::to_string(fields) + " fields; the \"|\" in " +
                                  field_list(repair.joined) + " taken as part of its value");
        // From here the row is like any well-formed one. It has to be rebuilt before the handler
        // runs, since the handler reads columns by position and a daily's handler stores the text.
        take_repair(record, repair);
        take(record, file, counts);
        continue;
      }
      note_malformed_header(layout, record);
      note_malformed_entity(layout, record);
      reject(counts, file, record.line,
             std::to_string(fields) + " fields where " + layout.type + " rows have " +
                 layout.widths_text() +
                 (repair.outcome == StrayRepair::Outcome::kAmbiguous
                      ? " (a \"|\" inside a value, which can be joined back in more than one way)"
                      : " (a \"|\" inside a value?)"));
      continue;
    }
    take(record, file, counts);
  }
  progress_.finish();
  // The loop also ends when reading fails, so without this test a file cut short by an error would
  // pass for a complete one.
  if (lines.failed()) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s:%llu: read error\n", file.c_str(),
                 static_cast<unsigned long long>(lines.line_number() + 1));
    return false;
  }
  return true;
}

// The bad identifier goes through clean_text before it is quoted, so control bytes from the dump
// do not reach the rejects list. On false the row has already been counted.
bool UlsImporter::checked_usi(const DatRecord& record, const std::string& file, FileCounts& counts,
                              std::uint32_t& usi) {
  if (parse_usi(record.field[kUlsSystemIdentifier], usi)) return true;
  reject(counts, file, record.line,
         "unique system identifier \"" +
             clean_text(record.field[kUlsSystemIdentifier], TextEncoding::kLatin1) +
             "\" is not a number");
  return false;
}

std::string UlsImporter::date_field(std::string_view text, DateReading reading) {
  std::string date = record_date(text, reading, options_.current_year);
  // An empty or blank date is simply not given and is not counted. A date that has text but yields
  // nothing from record_date is one left out.
  bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  if (date.empty() && !blank) ++report_.dates_left_out;
  return date;
}

// Adds a fate for each row whose identifier can be read, unless a daily replaces the row, and an
// active licence as well when the row is an active amateur one with a usable call sign. These rows
// are counted later by count_headers, apart from the rejected and replaced ones.
void UlsImporter::read_headers(const DatRecord& record, const std::string& file,
                               FileCounts& counts) {
  std::uint32_t usi = 0;
  if (!checked_usi(record, file, counts, usi)) return;
  // The flag matters: the dailies' own rows come through here too, and without it they would be
  // dropped as replaced by themselves.
  if (reading_weekly_ && daily_.replaces_header(usi)) {
    counts.add(RowReason::kReplacedByDaily);
    return;
  }
  const auto& f = record.field;
  std::string service = clean_text(f[kHeaderRadioService], TextEncoding::kLatin1);
  std::string status = clean_text(f[kHeaderLicenceStatus], TextEncoding::kLatin1);
  HeaderFate fate{usi, RowReason::kKept, static_cast<std::uint16_t>(source_), 0};
  // The service is tested before the status, so a cancelled licence of another service counts as
  // not amateur rather than as not active.
  if (service != "HA" && service != "HV") {
    fate.fate = RowReason::kNotAmateur;
  } else if (status != "A") {
    fate.fate = RowReason::kNotActive;
  } else {
    std::string call = clean_text(f[kUlsCallSign], TextEncoding::kLatin1);
    if (!fits_callsign_shape(call)) {
      reject(counts, file, record.line,
             "call sign \"" + call + "\" does not have a searchable shape");
      // The row is already counted as malformed by reject(). The fate is still stored so that the
      // licence's AM and EN rows are put down to a malformed header and not to a missing one.
      fate.fate = RowReason::kHeaderMalformed;
      fates_.push_back(fate);
      return;
    }
    ActiveLicence licence;
    licence.usi = usi;
    // The service is "HA" or "HV" here, so its second letter is enough to tell them apart.
    licence.service = service[1];
    licence.call = to_call_text(call);
    licence.grant_order = date_order(f[kHeaderGrantDate]);
    store(licence.grant, date_field(f[kHeaderGrantDate], DateReading::kPast));
    store(licence.expiry, date_field(f[kHeaderExpiredDate], DateReading::kFuture));
    // Falls back to the effective date when the last action date is empty or blank.
    std::string_view last =
        f[kHeaderLastActionDate].find_first_not_of(' ') != std::string_view::npos
            ? f[kHeaderLastActionDate]
            : f[kHeaderEffectiveDate];
    store(licence.last_action, date_field(last, DateReading::kPast));
    // Taken before the push, when the size is the index the new entry will get.
    fate.licence = static_cast<std::uint32_t>(licences_.size());
    licences_.push_back(licence);
    // Entered even if the licence later loses as a repeat or a duplicate: the call sign is in use
    // all the same and must not get a cross-reference.
    active_calls_.push_back(licence.call);
  }
  fates_.push_back(fate);
}

// Runs once, after the HD rows of the weekly and the dailies and before any AM or EN row. It
// leaves one kept row for an identifier, one kept licence for a call sign, and both search lists
// sorted.
void UlsImporter::settle_headers() {
  // The sort must be stable: rows with the same identifier stay in the order they were read, and
  // the first of them is the one that counts.
  std::stable_sort(fates_.begin(), fates_.end(),
                   [](const HeaderFate& a, const HeaderFate& b) { return a.usi < b.usi; });
  for (std::size_t n = 1; n < fates_.size(); ++n) {
    // Compares identifiers and not fates, so in a run of three equal rows the second and the third
    // are both marked as repeats.
    if (fates_[n].usi != fates_[n - 1].usi) continue;
    // The licence has to be marked before the row's fate is overwritten, since that fate is what
    // shows the index to be valid. An unmarked licence would still compete for its call sign
    // below.
    if (fates_[n].fate == RowReason::kKept)
      licences_[fates_[n].licence].fate = RowReason::kRepeated;
    fates_[n].fate = RowReason::kRepeated;
  }
  // One record per call sign: the latest grant, then the highest identifier.
  std::vector<std::uint32_t> order;
  for (std::uint32_t n = 0; n < licences_.size(); ++n) {
    if (licences_[n].fate == RowReason::kKept) order.push_back(n);
  }
  // Puts the winner of each call sign first in its run: a grant of 20210305 comes before one of
  // 20110305, an unknown grant of 0 comes last, and equal grants go by the higher identifier.
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    const ActiveLicence& x = licences_[a];
    const ActiveLicence& y = licences_[b];
    if (x.call != y.call) return x.call < y.call;
    if (x.grant_order != y.grant_order) return x.grant_order > y.grant_order;
    return x.usi > y.usi;
  });
  for (std::size_t n = 1; n < order.size(); ++n) {
    // Looks at the call sign alone, so all entries of a run after its first are marked, however
    // long the run is.
    if (licences_[order[n]].call == licences_[order[n - 1]].call) {
      licences_[order[n]].fate = RowReason::kDuplicateCall;
    }
  }
  // Sorting puts equal calls side by side, which unique() needs, and gives the order that the
  // binary search in write_cross_references needs.
  std::sort(active_calls_.begin(), active_calls_.end());
  active_calls_.erase(std::unique(active_calls_.begin(), active_calls_.end()), active_calls_.end());
}

// Needs the sorted fates from settle_headers. The lower bound is the first row of the identifier,
// the one not marked as a repeat. When this returns null the row has been counted, and the caller
// must just leave it.
ActiveLicence* UlsImporter::licence_for(std::uint32_t usi, FileCounts& counts) {
  auto found = std::lower_bound(fates_.begin(), fates_.end(), usi,
                                [](const HeaderFate& a, std::uint32_t b) { return a.usi < b; });
  if (found == fates_.end() || found->usi != usi) {
    counts.add(RowReason::kNoHeaderRow);
    return nullptr;
  }
  if (found->fate != RowReason::kKept) {
    counts.add(found->fate);
    return nullptr;
  }
  ActiveLicence& licence = licences_[found->licence];
  // A kept HD row does not settle it: the licence may have lost its call sign to another one, or
  // read_entity may have dropped it for lacking a state.
  if (licence.fate != RowReason::kKept) {
    counts.add(licence.fate);
    return nullptr;
  }
  return &licence;
}

// Stores what the AM row adds to the licence and writes nothing. A row taken here is not counted
// yet; its place in am_rows_ lets run() do that when the licence's end is known.
void UlsImporter::read_amateur(const DatRecord& record, const std::string& file,
                               FileCounts& counts) {
  std::uint32_t usi = 0;
  if (!checked_usi(record, file, counts, usi)) return;
  if (reading_weekly_ && daily_.replaces_amateur(usi)) {
    counts.add(RowReason::kReplacedByDaily);
    return;
  }
  ActiveLicence* licence = licence_for(usi, counts);
  if (licence == nullptr) return;
  // The first AM row wins, and a later one must not overwrite its class or calls.
  if (licence->has_am_row) {
    counts.add(RowReason::kRepeated);
    return;
  }
  const auto& f = record.field;
  licence->has_am_row = true;
  licence->am_source = static_cast<std::uint16_t>(source_);
  std::string operator_class = clean_text(f[kAmateurOperatorClass], TextEncoding::kLatin1);
  // Anything but a single letter leaves the class at 0, and the record is then written without a
  // class unless read_entity finds a club.
  if (operator_class.size() == 1 && operator_class[0] >= 'A' && operator_class[0] <= 'Z') {
    licence->operator_class = operator_class[0];
  }
  licence->trustee_call =
      to_call_text(clean_text(f[kAmateurTrusteeCallSign], TextEncoding::kLatin1));
  licence->previous_call =
      to_call_text(clean_text(f[kAmateurPreviousCallSign], TextEncoding::kLatin1));
  // Subtracting the start of the vector turns the pointer back into an index.
  am_rows_.push_back(static_cast<std::uint32_t>(licence - licences_.data()));
}

// Writes the licence's record as soon as its licensee row is seen, so the HD and AM rows must have
// been taken in before. The records come out in the order of the EN rows, the weekly's first.
void UlsImporter::read_entity(const DatRecord& record, const std::string& file,
                              FileCounts& counts) {
  std::uint32_t usi = 0;
  if (!checked_usi(record, file, counts, usi)) return;
  // The entity type goes along because EN rows of one identifier can differ in type, and the
  // dailies' rows are stored by both.
  if (reading_weekly_ && daily_.replaces_entity(usi, record.field[kEntityType])) {
    counts.add(RowReason::kReplacedByDaily);
    return;
  }
  ActiveLicence* licence = licence_for(usi, counts);
  if (licence == nullptr) return;
  const auto& f = record.field;
  auto text = [&f](std::size_t n) { return clean_text(f[n], TextEncoding::kLatin1); };
  if (text(kEntityType) != "L") {
    counts.add(RowReason::kNotLicensee);
    return;
  }
  // The fate of a written licence stays kKept and licence_for lets it through, so this flag is
  // what stops a second record for the same licence.
  if (licence->has_en_row) {
    counts.add(RowReason::kRepeated);
    return;
  }
  // Set before the state is checked: the licence does have a licensee row, even if no record comes
  // of it.
  licence->has_en_row = true;

  std::string state = text(kEntityState);
  // A state that is not two letters costs the licence its record. The casts are needed because
  // isalpha is undefined for negative char values.
  if (state.size() != 2 || !std::isalpha(static_cast<unsigned char>(state[0])) ||
      !std::isalpha(static_cast<unsigned char>(state[1]))) {
    licence->fate = RowReason::kNoState;
    counts.add(RowReason::kNoState);
    return;
  }
  // A club is known by applicant type "B", or by an AM row that names a trustee but gives no
  // class. The second test needs the AM row, since a missing one also leaves the class at 0.
  bool club =
      text(kEntityApplicantType) == "B" ||
      (licence->has_am_row && licence->operator_class == 0 && licence->trustee_call[0] != 0);
  ImportedRecord out;
  std::string call = from_call_text(licence->call);
  out.field[format::kFieldCallSign] = call;
  if (club) {
    // not `= "C"`: GCC 12 at -O3 warns falsely (-Wrestrict)
    out.field[format::kFieldClass].assign(1, 'C');
  } else if (licence->operator_class != 0) {
    out.field[format::kFieldClass] = std::string(1, licence->operator_class);
  }
  std::string last_name = text(kEntityLastName);
  // A club, or a licensee without a last name, goes under the entity name, cut at a blank where
  // possible to fit the field. Others get last name, first name and initial.
  if (club || last_name.empty()) {
    std::string name = text(kEntityName);
    cut_text(name, format::record_field(format::kFieldLastName).room, true);
    out.field[format::kFieldLastName] = name;
  } else {
    std::string suffix = text(kEntitySuffix);
    // The suffix shares the last name's field: "SMITH" with "JR" gives "SMITH JR".
    out.field[format::kFieldLastName] = suffix.empty() ? last_name : last_name + " " + suffix;
    out.field[format::kFieldFirstName] = text(kEntityFirstName);
    std::string middle = text(kEntityMiddleInitial);
    if (!middle.empty() && std::isalpha(static_cast<unsigned char>(middle[0]))) {
      out.field[format::kFieldInitial] = middle.substr(0, 1);
    }
  }
  std::string street = text(kEntityStreet);
  if (street.empty()) {
    std::string box = text(kEntityPoBox);
    // A PO box stands in for a missing street. "123" becomes "PO BOX 123", while a value that
    // already starts with "PO BOX" is not given the words twice.
    if (!box.empty()) street = box.rfind("PO BOX", 0) == 0 ? box : "PO BOX " + box;
  }
  out.field[format::kFieldStreet] = street;
  out.field[format::kFieldCity] = text(kEntityCity);
  out.field[format::kFieldState] = state;
  std::string zip = text(kEntityZipCode);
  // Keeps the first five digits, so "123456789" gives "12345". A shorter value, or one with
  // another character among the first five, leaves the field empty.
  if (zip.size() >= 5 &&
      std::all_of(zip.begin(), zip.begin() + 5, [](char c) { return c >= '0' && c <= '9'; })) {
    out.field[format::kFieldZip] = zip.substr(0, 5);
  }
  std::string previous = from_call_text(licence->previous_call);
  // A previous call equal to the present one is no history and is left out; write_cross_references
  // passes over the same case.
  if (!previous.empty() && previous != call)
    out.field[format::kFieldCallHistory] = "EX " + previous;
  out.field[format::kFieldLicensed] = licence->grant.data();
  out.field[format::kFieldExpires] = licence->expiry.data();
  out.field[format::kFieldLastAction] = licence->last_action.data();
  std::string trustee = from_call_text(licence->trustee_call);
  if (club && !trustee.empty()) out.field[format::kFieldRemarks] = "TRUSTEE " + trustee;
  out.field[format::kFieldSource] = licence->service == 'V' ? "FCC HV" : "FCC HA";
  if (!licence->has_am_row) ++report_.without_amateur_row;
  // A failed write is held by the writer and shows up at commit(), so the licence is marked as
  // emitted without a check here.
  writer_.write_line(record_line(out));
  licence->emitted = true;
  counts.add(RowReason::kKept);
}

// Has to follow the last EN row, as only licences with a written record may be pointed to. Each
// usable previous call gets one line leading to the call that replaced it.
void UlsImporter::write_cross_references() {
  struct Claim {
    CallText previous;
    std::int32_t grant_order;
    std::uint32_t usi;
    std::uint32_t licence;
  };
  std::vector<Claim> claims;
  for (std::uint32_t n = 0; n < licences_.size(); ++n) {
    const ActiveLicence& licence = licences_[n];
    if (!licence.emitted || licence.previous_call[0] == 0 ||
        licence.previous_call == licence.call) {
      continue;
    }
    // The previous call was stored as it came from the AM row, unlike the licence's own call,
    // whose shape read_headers had checked.
    if (!fits_callsign_shape(licence.previous_call.data()) ||
        std::strlen(licence.previous_call.data()) > 6) {
      ++report_.previous_call_unusable;
      continue;
    }
    // A previous call that is active again belongs to another licence, and a reference from it
    // would lead away from the present holder.
    if (std::binary_search(active_calls_.begin(), active_calls_.end(), licence.previous_call)) {
      ++report_.previous_call_active;
      continue;
    }
    claims.push_back({licence.previous_call, licence.grant_order, licence.usi, n});
  }
  // The same ranking as for duplicate calls: latest grant first, then the highest identifier.
  std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
    if (a.previous != b.previous) return a.previous < b.previous;
    if (a.grant_order != b.grant_order) return a.grant_order > b.grant_order;
    return a.usi > b.usi;
  });
  for (std::size_t n = 0; n < claims.size(); ++n) {
    // The first claim of a run gets the line. With grants of 20200101 and 20150101 for one
    // previous call, the 2020 licence is pointed to and the other is counted as claimed.
    if (n > 0 && claims[n].previous == claims[n - 1].previous) {
      ++report_.previous_call_claimed;
      continue;
    }
    writer_.write_line(format::cross_reference_line(
        from_call_text(claims[n].previous), from_call_text(licences_[claims[n].licence].call)));
    ++report_.cross_references;
  }
}

// Runs after the EN rows, when the fates are final, and after the malformed licensee identifiers
// are sorted. A row is counted under the file it came from, weekly or daily.
void UlsImporter::count_headers() {
  for (const HeaderFate& fate : fates_) {
    FileCounts& counts = counts_of(fate.source);
    if (fate.fate != RowReason::kKept) {
      // Malformed rows were counted as they were read.
      if (fate.fate != RowReason::kHeaderMalformed) counts.add(fate.fate);
      continue;
    }
    ActiveLicence& licence = licences_[fate.licence];
    // A licence still kept but without a licensee row gets its reason here. The reason is stored
    // as well as counted, because run() reads it afterwards for the licence's AM row.
    if (licence.fate == RowReason::kKept && !licence.has_en_row) {
      licence.fate = std::binary_search(malformed_licensee_rows_.begin(),
                                        malformed_licensee_rows_.end(), licence.usi)
                         ? RowReason::kEntityMalformed
                         : RowReason::kNoEntityRow;
    }
    counts.add(licence.fate);
  }
}

bool UlsImporter::read_creation_date(DumpFiles& dump, CreationDate& date) {
  std::string error;
  std::unique_ptr<ByteSource> source;
  // When the dump has no such entry the source stays null, so a missing file and one that cannot
  // be opened end in the same message.
  if (dump.has("counts")) source = dump.file("counts", error);
  if (source == nullptr) {
    std::fprintf(errors_,
                 "keldrun-admin import-uls: %s: no counts file, so the date it was made is "
                 "unknown\n",
                 dump.input().c_str());
    return false;
  }
  // Only the first line is read; a counts file's first line is short.
  char first[512];
  std::size_t have = 0;
  // A read may give fewer bytes than asked for, so it is repeated until the buffer is full or
  // nothing more comes. What was read by then is parsed.
  while (have < sizeof first) {
    long got = source->read(first + have, sizeof first - have);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (!parse_creation_date(std::string_view(first, have), date)) {
    // With no line end in the buffer the search gives npos, the largest value, and the minimum
    // falls back to all the bytes read.
    std::string line(first, std::min(have, std::string_view(first, have).find_first_of("\r\n")));
    // Bytes outside printable ASCII are shown as "?" so that a damaged file cannot send control
    // characters to the terminal.
    for (char& c : line) c = c >= ' ' && c <= '~' ? c : '?';
    std::fprintf(errors_,
                 "keldrun-admin import-uls: %s: its counts file gives no creation date (\"File "
                 "Creation Date: ...\" expected, \"%s\" found)\n",
                 source->name().c_str(), line.c_str());
    return false;
  }
  return true;
}

// Opens and dates all the dailies and has them planned before a single row is read, so a wrong set
// of files fails early. The rows that apply are then gathered in daily_ for take_daily_rows.
bool UlsImporter::load_dailies() {
  CreationDate weekly;
  if (!read_creation_date(dump_, weekly)) return false;
  report_.weekly_created = weekly.text;
  std::vector<DailyFile> dailies;
  std::vector<std::unique_ptr<DumpFiles>> dumps;
  for (const std::string& path : options_.dailies) {
    auto dump = std::make_unique<DumpFiles>();
    std::string error;
    if (!dump->open(path, error)) {
      std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
      return false;
    }
    DailyFile daily{path, {}};
    if (!read_creation_date(*dump, daily.created)) return false;
    dailies.push_back(daily);
    // Both lists grow together, so an index from the plan means the same daily in either of them.
    dumps.push_back(std::move(dump));
  }
  DailyPlan plan;
  std::string error;
  if (!plan_dailies(options_.input, weekly, dailies, plan, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
    return false;
  }
  if (!plan.missing_days.empty()) {
    if (!options_.allow_gaps) {
      std::fprintf(errors_,
                   "keldrun-admin import-uls: %s; a licence changed on a missing day would be "
                   "shown as it was (--allow-gaps imports all the same)\n",
                   plan.gap_report.c_str());
      return false;
    }
    report_.gaps = plan.gap_report;
  }
  // These are listed in the report as not applied, and none of their rows are read.
  for (std::size_t n : plan.older) {
    report_.dailies.push_back({dailies[n].path, dailies[n].created.text, false});
  }
  const Layout* layouts[kFilesPerDump] = {&kHeaderLayout, &kAmateurLayout, &kEntityLayout};
  // Makes note_malformed_header store bad HD rows in daily_ instead of fates_, and keeps
  // note_malformed_entity from noting anything.
  loading_daily_ = true;
  for (std::size_t n : plan.applied) {
    report_.dailies.push_back({dailies[n].path, dailies[n].created.text, true});
    // With no slash in the path npos + 1 wraps to 0 and the whole path is the name; "in/mon.zip"
    // gives "mon.zip".
    std::string base = dailies[n].path.substr(dailies[n].path.find_last_of('/') + 1);
    for (const Layout* layout : layouts) {
      // The next free number. report_.files and source_names_ must grow in step, as one number
      // indexes both.
      std::size_t number = report_.files.size();
      report_.files.emplace_back();
      source_names_.emplace_back();
      counts_of(number).name = base + ":" + layout->type + ".dat";
      if (!dumps[n]->has(std::string(layout->type) + ".dat")) continue;  // a day of no changes
      auto keep = [this, layout](const DatRecord& r, const std::string& f, FileCounts& c) {
        std::uint32_t usi = 0;
        if (!checked_usi(r, f, c, usi)) return;
        // The text is copied because the reader uses the same record for the next row. Its fields
        // are split again when take_daily_rows hands it out.
        DailyRow row{r.text, r.line, static_cast<std::uint16_t>(source_), false};
        if (layout == &kHeaderLayout) {
          daily_.add_header(usi, std::move(row));
        } else if (layout == &kAmateurLayout) {
          daily_.add_amateur(usi, std::move(row));
        } else {
          daily_.add_entity(usi, r.field[kEntityType], std::move(row));
        }
      };
      if (!read_file(*dumps[n], *layout, number, keep)) return false;
    }
    daily_.end_daily([this](const DailyRow& row) {
      // A malformed row was counted when it was rejected, and counting it here as replaced would
      // enter it twice.
      if (!row.malformed) counts_of(row.source).add(RowReason::kReplacedByDaily);
    });
  }
  loading_daily_ = false;
  daily_.finish();
  // A damaged daily fails before the weekly is read.
  std::vector<FileCounts> daily_files(report_.files.begin() + kFilesPerDump, report_.files.end());
  // No record has been written at this point, so 1 goes where the final check passes
  // report_.records.
  if (!import_acceptable(daily_files, 1, options_.max_malformed_percent, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s; %s not written\n", error.c_str(),
                 options_.output.c_str());
    return false;
  }
  return true;
}

// Must run with reading_weekly_ off, or the handlers would drop these rows as replaced. It
// rebuilds a record from the stored text, so the same handlers serve weekly and daily rows.
template <typename Take>
void UlsImporter::take_daily_rows(const Layout& layout, Take take) {
  DatRecord record;
  auto feed = [&](std::uint32_t usi, const DailyRow& row) {
    source_ = row.source;
    // Only HD rows are stored with this flag, so a fate is added before settle_headers sorts them
    // and not later.
    if (row.malformed) {
      fates_.push_back({usi, RowReason::kHeaderMalformed, row.source, 0});
      return;
    }
    record.text = row.text;
    record.line = row.line;
    record.stray = false;
    record.too_long = false;
    split_fields(record);
    take(record, source_names_[row.source], counts_of(row.source));
  };
  if (&layout == &kHeaderLayout) {
    daily_.for_each_header(feed);
  } else if (&layout == &kAmateurLayout) {
    daily_.for_each_amateur(feed);
  } else {
    daily_.for_each_entity(feed);
  }
}

// The order is fixed: dailies first, as they decide which weekly rows are skipped; then HD, AM and
// EN, each from the weekly and then from the dailies; then counts, cross-references and the final
// check. A false return comes after a message on errors_.
bool UlsImporter::run() {
  std::string error;
  if (!dump_.open(options_.input, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
    return false;
  }
  // The weekly's three files take numbers 0 to 2 before load_dailies appends its own; read_file is
  // called below with these same numbers.
  report_.files.resize(kFilesPerDump);
  source_names_.resize(kFilesPerDump);
  report_.files[0].name = "HD.dat";
  report_.files[1].name = "AM.dat";
  report_.files[2].name = "EN.dat";
  // Without dailies the weekly's counts file is not asked for, and a dump lacking one can still be
  // imported.
  if (!options_.dailies.empty() && !load_dailies()) return false;
  if (!rejects_.open(options_.rejects, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s: %s\n", options_.rejects.c_str(),
                 error.c_str());
    return false;
  }
  if (!writer_.open(options_.output, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
    return false;
  }
  auto headers = [this](const DatRecord& r, const std::string& f, FileCounts& c) {
    read_headers(r, f, c);
  };
  auto amateur = [this](const DatRecord& r, const std::string& f, FileCounts& c) {
    read_amateur(r, f, c);
  };
  auto entity = [this](const DatRecord& r, const std::string& f, FileCounts& c) {
    read_entity(r, f, c);
  };
  reading_weekly_ = true;
  if (!read_file(dump_, kHeaderLayout, 0, headers)) return false;
  reading_weekly_ = false;
  take_daily_rows(kHeaderLayout, headers);
  // Has to stand between the last HD row and the first AM row, because licence_for searches the
  // list sorted here.
  settle_headers();
  reading_weekly_ = true;
  if (!read_file(dump_, kAmateurLayout, 1, amateur)) return false;
  reading_weekly_ = false;
  take_daily_rows(kAmateurLayout, amateur);
  reading_weekly_ = true;
  if (!read_file(dump_, kEntityLayout, 2, entity)) return false;
  reading_weekly_ = false;
  take_daily_rows(kEntityLayout, entity);
  std::sort(malformed_licensee_rows_.begin(), malformed_licensee_rows_.end());
  count_headers();
  // Must follow count_headers, which gives licences without a licensee row their reason; before
  // that such a licence would still read as kept and its AM row be counted so.
  for (std::uint32_t n : am_rows_) {
    const ActiveLicence& licence = licences_[n];
    counts_of(licence.am_source).add(licence.emitted ? RowReason::kKept : licence.fate);
  }
  write_cross_references();
  // The writer counts all lines, so the references come off: 10 lines with 3 references are 7
  // records.
  report_.records = writer_.lines() - report_.cross_references;
  // Checked before the commit, so an import with too many malformed rows leaves the existing
  // output file as it was.
  if (!import_acceptable(report_.files, report_.records, options_.max_malformed_percent, error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s; %s not written\n", error.c_str(),
                 options_.output.c_str());
    rejects_.print_first_rows("keldrun-admin import-uls", errors_);
    return false;
  }
  if (!writer_.commit(error)) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s\n", error.c_str());
    return false;
  }
  if (!rejects_.close()) {
    std::fprintf(errors_, "keldrun-admin import-uls: %s: cannot write the rejects list\n",
                 options_.rejects.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The importer gathers state over a run and does not reset it, so each import gets a new one.
bool run_uls_import(const UlsImportOptions& options, UlsImportReport& report, std::FILE* errors) {
  UlsImporter importer(options, report, errors);
  return importer.run();
}

// Lines on dailies, gaps, missing AM rows and dates appear only when there is something to tell;
// the file counts and the two totals are printed even when they are zero.
std::string uls_summary(const UlsImportReport& report) {
  std::string text;
  if (!report.weekly_created.empty()) {
    text += "weekly dump created " + report.weekly_created + "\n";
  }
  for (const DailyOutcome& daily : report.dailies) {
    text += "daily " + daily.path + " created " + daily.created +
            (daily.applied ? ": applied\n" : ": not after the weekly, skipped\n");
  }
  if (!report.gaps.empty()) text += "missing days imported over: " + report.gaps + "\n";
  static const std::vector<RowReason> kShown = {RowReason::kNotActive, RowReason::kNotAmateur,
                                                RowReason::kNoEntityRow, RowReason::kMalformed};
  for (const FileCounts& counts : report.files) text += counts.summary(kShown) + "\n";
  text += "records written: " + std::to_string(report.records) + "\n";
  text += "cross-references written: " + std::to_string(report.cross_references) +
          "; none for a previous call that is active " +
          std::to_string(report.previous_call_active) + ", not a searchable call sign " +
          std::to_string(report.previous_call_unusable) + ", claimed by a later grant " +
          std::to_string(report.previous_call_claimed) + "\n";
  if (report.without_amateur_row > 0) {
    text += "records without an AM row (no class): " + std::to_string(report.without_amateur_row) +
            "\n";
  }
  if (report.dates_left_out > 0) {
    text += "dates left out (invalid, or outside the hundred years the door prints): " +
            std::to_string(report.dates_left_out) + "\n";
  }
  return text;
}

}  // namespace keldrun::tools
