// SPDX-License-Identifier: MIT
// Mapping the Canadian call-sign list onto builder records (see ised_import.h).
#include "import/ised_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <unordered_set>
#include <vector>

#include "cli/progress_bar.h"
#include "import/line_reader.h"
#include "import/record_text.h"
#include "import/record_writer.h"
#include "import/stray_separator.h"
#include "import/zip_archive.h"

namespace keldrun::tools {
namespace {

// Turns a ";"-separated list of Canadian call signs, plain or zipped, into record lines and counts
// the rows by outcome. The header line fixes where the named columns stand; the repair rules and
// the lookups in later rows come from that. A row then passes checks of its length, field count,
// call-sign shape, repetition and province, in that order, and the first one it fails ends it.
// Records go to a writer that is committed only after the whole input was read and its counts were
// accepted. The functions for class, qualification text and province keep no state.
enum Column {
  kCallsign,
  kFirstName,
  kSurname,
  kAddress,
  kCity,
  kProvince,
  kPostalCode,
  kQualA,
  kQualB,
  kQualC,
  kQualD,
  kQualE,
  kClubName,
  kClubName2,
  kClubAddress,
  kClubCity,
  kClubProvince,
  kClubPostalCode,
  kColumnCount,
};

// Indexed by Column, so both lists must stay in the same order: two names swapped here would put
// the wrong fields into every record without an error.
const char* const kColumnNames[kColumnCount] = {
    "callsign",  "first_name",   "surname",         "address_line", "city",
    "prov_cd",   "postal_code",  "qual_a",          "qual_b",       "qual_c",
    "qual_d",    "qual_e",       "club_name",       "club_name_2",  "club_address",
    "club_city", "club_prov_cd", "club_postal_code"};

const char* const kProvinces[] = {"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                  "NU", "ON", "PE", "QC", "SK", "YT"};

// Empty parts are kept, since a field's position is its meaning: "a;;b" gives three parts, "a;"
// two and an empty line one. The parts are views into the line and last only as long as its bytes
// do.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = line.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(line.substr(start));
      return parts;
    }
    parts.push_back(line.substr(start, at - start));
    start = at + 1;
  }
}

std::string trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool is_province(const std::string& code) {
  return std::find(std::begin(kProvinces), std::end(kProvinces), code) != std::end(kProvinces);
}

bool is_postal_code(const std::string& code) {
  // Expects capitals with the blank already taken out: "K1A0B1" passes, "K1A 0B1" has seven
  // characters and fails.
  if (code.size() != 6) return false;
  for (std::size_t n = 0; n < 6; ++n) {
    unsigned char c = static_cast<unsigned char>(code[n]);
    // Even positions, counted from 0, must be letters and odd ones digits.
    if (n % 2 == 0 ? !(c >= 'A' && c <= 'Z') : !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// What the columns may hold, for the repair of a row with a stray ";". The list publishes
// no widths; the call sign, the province and postal codes and the qualification letters are
// checked, and the names, addresses and cities are free text.
bool call_sign_column(std::string_view text) {
  // Cleaning makes capitals first, so "ve3abc" passes. An empty value does not, unlike in the
  // other checked columns.
  return fits_callsign_shape(clean_text(text, TextEncoding::kUtf8));
}
bool province_column(std::string_view text) {
  // Only trimmed, not cleaned, so the comparison depends on case here: "ON" passes and "on" does
  // not.
  std::string code = trimmed(text);
  return code.empty() || is_province(code);
}
bool postal_code_column(std::string_view text) {
  std::string code = clean_text(text, TextEncoding::kUtf8);
  code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
  return code.empty() || is_postal_code(code);
}
// The letter is a template argument so that each qualification column gets a plain function of its
// own, with the same signature as the other checks.
template <char Letter>
bool qualification_column(std::string_view text) {
  std::string value = trimmed(text);
  return value.empty() || (value.size() == 1 && value[0] == Letter);
}

std::vector<ColumnRule> column_rules(const std::array<std::size_t, kColumnCount>& at,
                                     std::size_t width) {
  // Sized by the header, not by kColumnCount: a column the importer does not know keeps its
  // default rule, and the indexes match the fields of a split row.
  std::vector<ColumnRule> rules(width);
  auto set = [&](Column column, ColumnRule rule) { rules[at[column]] = rule; };
  set(kCallsign, {false, 0, call_sign_column});
  for (Column text :
       {kFirstName, kSurname, kAddress, kCity, kClubName, kClubName2, kClubAddress, kClubCity}) {
    set(text, {true, 0, nullptr});
  }
  set(kProvince, {false, 0, province_column});
  set(kClubProvince, {false, 0, province_column});
  set(kPostalCode, {false, 0, postal_code_column});
  set(kClubPostalCode, {false, 0, postal_code_column});
  set(kQualA, {false, 0, qualification_column<'A'>});
  set(kQualB, {false, 0, qualification_column<'B'>});
  set(kQualC, {false, 0, qualification_column<'C'>});
  set(kQualD, {false, 0, qualification_column<'D'>});
  set(kQualE, {false, 0, qualification_column<'E'>});
  return rules;
}

std::string column_names(const std::vector<std::size_t>& columns,
                         const std::vector<std::string>& header) {
  std::string text;
  for (std::size_t column : columns) text += (text.empty() ? "" : ", ") + header[column];
  return text;
}

}  // namespace

std::string ised_class_code(const IsedQualifications& held, bool club) {
  // One code stands for the whole row, so the order of the tests decides: basic, honours and
  // advanced together give "A", and a club gives "C" whatever else is held. Morse alone gives "".
  if (club) return "C";
  if (held.advanced) return "A";
  if (held.honours) return "H";
  if (held.basic) return "B";
  return "";
}

std::string ised_qualification_text(const IsedQualifications& held) {
  std::vector<const char*> parts;
  // Honours takes the place of plain basic, so a row with both marks names the basic certificate
  // once.
  if (held.honours) {
    parts.push_back("BASIC WITH HONOURS");
  } else if (held.basic) {
    parts.push_back("BASIC");
  }
  if (held.morse5) parts.push_back("MORSE 5 WPM");
  if (held.morse12) parts.push_back("MORSE 12 WPM");
  if (held.advanced) parts.push_back("ADVANCED");
  std::string text;
  for (const char* part : parts) {
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

std::string province_of_call(const std::string& call) {
  // The prefix and the digit need three characters; this also keeps call[2] inside the string.
  if (call.size() < 3) return "";
  std::string prefix = call.substr(0, 2);
  char digit = call[2];
  if (prefix == "VE" || prefix == "VA") {
    static const char* const kByDigit[10] = {"", "NS", "QC", "ON", "MB", "SK", "AB", "BC", "", ""};
    // "VE3ABC" has the digit '3' and gives entry 3, "ON". The digits 8 and 9 count only after
    // "VE", so "VA8" and "VA9" give "".
    if (digit >= '1' && digit <= '7') return kByDigit[digit - '0'];
    if (prefix == "VE" && digit == '8') return "NT";
    if (prefix == "VE" && digit == '9') return "NB";
    return "";
  }
  if (prefix == "VO" && (digit == '1' || digit == '2')) return "NL";
  if (prefix == "VY") {
    if (digit == '0') return "NU";
    if (digit == '1') return "YT";
    if (digit == '2') return "PE";
  }
  return "";
}

std::string province_of_postal_code(const std::string& code) {
  // Takes the form without a blank, as the importer has it after its own clean-up. The check also
  // ensures that code[0] and the three characters compared under 'X' exist.
  if (!is_postal_code(code)) return "";
  switch (code[0]) {
    case 'A':
      return "NL";
    case 'B':
      return "NS";
    case 'C':
      return "PE";
    case 'E':
      return "NB";
    case 'G':
    case 'H':
    case 'J':
      return "QC";
    case 'K':
    case 'L':
    case 'M':
    case 'N':
    case 'P':
      return "ON";
    case 'R':
      return "MB";
    case 'S':
      return "SK";
    case 'T':
      return "AB";
    case 'V':
      return "BC";
    case 'X':
      // Two territories share the letter X, so three characters decide: "X0A0H0" gives "NU",
      // "X1A2B3" gives "NT".
      return code.compare(0, 3, "X0A") == 0 || code.compare(0, 3, "X0B") == 0 ||
                     code.compare(0, 3, "X0C") == 0
                 ? "NU"
                 : "NT";
    case 'Y':
      return "YT";
    default:
      return "";
  }
}

bool run_ised_import(const IsedImportOptions& options, IsedImportReport& report,
                     std::FILE* errors) {
  std::string error;
  // Declared before the source, so it is destroyed after the entry that was opened from it.
  std::unique_ptr<ZipArchive> archive;
  std::unique_ptr<ByteSource> source;
  // Only ".zip" and ".ZIP" with something before them count as an archive; a name ending in ".Zip"
  // is opened as a plain file.
  bool zipped = options.input.size() > 4 &&
                (options.input.compare(options.input.size() - 4, 4, ".zip") == 0 ||
                 options.input.compare(options.input.size() - 4, 4, ".ZIP") == 0);
  if (zipped) {
    archive = ZipArchive::open(options.input, error);
    if (archive != nullptr) source = archive->open_entry("amateur_delim.txt", error);
  } else {
    source = open_file_source(options.input, error);
  }
  // One test covers a plain file, an archive and an archive entry that did not open: in each case
  // source is still null.
  if (source == nullptr) {
    std::fprintf(errors, "keldrun-admin import-ised: %s: %s\n", options.input.c_str(),
                 error.c_str());
    return false;
  }
  const std::string file = source->name();
  RejectList rejects;
  if (!rejects.open(options.rejects, error)) {
    std::fprintf(errors, "keldrun-admin import-ised: %s: %s\n", options.rejects.c_str(),
                 error.c_str());
    return false;
  }
  RecordWriter writer;
  if (!writer.open(options.output, error)) {
    std::fprintf(errors, "keldrun-admin import-ised: %s\n", error.c_str());
    return false;
  }
  LineReader lines(*source);
  std::string_view line;
  if (!lines.next(line)) {
    std::fprintf(errors, "keldrun-admin import-ised: %s:1: %s\n", file.c_str(),
                 lines.failed() ? "read error" : "empty file, no header line");
    return false;
  }
  if (lines.too_long()) {
    std::fprintf(errors,
                 "keldrun-admin import-ised: %s:1: the header line is longer than %zu bytes\n",
                 file.c_str(), lines.longest_line());
    return false;
  }
  // A UTF-8 byte order mark would otherwise stick to the first column name and keep it from being
  // found.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  std::vector<std::string_view> header = split(line, ';');
  std::array<std::size_t, kColumnCount> at{};
  // Columns are found by name, so their order in the file is free and extra ones do no harm. With
  // "surname;callsign;..." at[kCallsign] becomes 1. If a name occurs twice, the first one is used.
  for (int column = 0; column < kColumnCount; ++column) {
    auto found = std::find_if(header.begin(), header.end(), [column](std::string_view name) {
      return trimmed(name) == kColumnNames[column];
    });
    if (found == header.end()) {
      std::fprintf(errors, "keldrun-admin import-ised: %s:1: the header line has no column %s\n",
                   file.c_str(), kColumnNames[column]);
      return false;
    }
    at[static_cast<std::size_t>(column)] = static_cast<std::size_t>(found - header.begin());
  }
  const std::size_t width = header.size();
  const std::vector<ColumnRule> rules = column_rules(at, width);
  std::vector<std::string> header_names;  // the header line is not kept past its reading
  for (std::string_view name : header) header_names.push_back(trimmed(name));

  FileCounts& counts = report.counts;
  counts.name = file;
  std::unordered_set<std::string> calls;
  cli::ProgressBar progress(options.progress);
  progress.step(file, source->size());
  while (lines.next(line)) {
    // Blank lines are not rows and do not enter the counts. An overlong line goes on even if its
    // kept part is blank, so that it is reported.
    if (!lines.too_long() && line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ++counts.rows;
    // True once in 1,024 rows, which keeps the bar from being updated for each row.
    if ((counts.rows & 0x3FF) == 0) progress.update(lines.bytes_read());
    // Counts and lists a malformed row in one step, so the two agree. Repeated rows and rows
    // without a province are counted but not listed.
    auto reject = [&](const std::string& what) {
      counts.add(RowReason::kMalformed);
      rejects.add(file, lines.line_number(), what);
    };
    // Tested before the split, because the line was cut at the bound and its fields may be
    // incomplete.
    if (lines.too_long()) {
      reject("longer than " + std::to_string(lines.longest_line()) +
             " bytes, more than any row of the list holds (no line end?); the rest of it was "
             "passed over");
      continue;
    }
    std::vector<std::string_view> parts = split(line, ';');
    if (parts.size() != width) {
      StrayRepair repair;
      // Only a surplus of fields can come from a ";" inside a value; a row with too few is
      // rejected without a try at repair.
      if (parts.size() > width) repair = repair_stray_separators(parts, rules, {width});
      if (repair.outcome != StrayRepair::Outcome::kRepaired) {
        reject(std::to_string(parts.size()) + " fields where the header has " +
               std::to_string(width) +
               (repair.outcome == StrayRepair::Outcome::kAmbiguous
                    ? " (a \";\" inside a value, which can be joined back in more than one way)"
                    : ""));
        continue;
      }
      ++counts.repaired;
      // Must come before parts is replaced below: the message gives the number of fields found in
      // the file, not the number after joining.
      rejects.add_repaired(file, lines.line_number(),
                           "repaired: " + std::to_string(parts.size()) + " fields; the \";\" in " +
                               column_names(repair.joined, header_names) +
                               " taken as part of its value");
      parts = std::move(repair.fields);
    }
    // Reads parts at the time of the call, so the fields of a repaired row are looked up in the
    // same way as those of a good one.
    auto text = [&](Column column) {
      return clean_text(parts[at[static_cast<std::size_t>(column)]], TextEncoding::kUtf8);
    };
    std::string call = text(kCallsign);
    if (!fits_callsign_shape(call)) {
      reject("call sign \"" + call + "\" does not have a searchable shape");
      continue;
    }
    // The first row of a call sign is the one used. It is entered in the set before its province
    // is known, so later rows count as repeated even if the first is dropped below.
    if (!calls.insert(call).second) {
      counts.add(RowReason::kRepeated);
      continue;
    }
    IsedQualifications held;
    // A non-blank value in a qualification column counts as held; the letter itself is compared
    // only by the repair rules.
    held.basic = !text(kQualA).empty();
    held.morse5 = !text(kQualB).empty();
    held.morse12 = !text(kQualC).empty();
    held.advanced = !text(kQualD).empty();
    held.honours = !text(kQualE).empty();
    bool club = !text(kClubName).empty();

    ImportedRecord out;
    out.field[format::kFieldCallSign] = call;
    out.field[format::kFieldClass] = ised_class_code(held, club);
    // A club name alone makes the row a club's. Its names go into the last-name field, and the
    // first name and initial stay empty.
    if (club) {
      std::string name = text(kClubName);
      std::string second = text(kClubName2);
      if (!second.empty()) name += " " + second;
      // Cut here to end at a word where possible; the cut in record_line then finds a name that
      // already fits.
      cut_text(name, format::record_field(format::kFieldLastName).room, true);
      out.field[format::kFieldLastName] = name;
    } else {
      out.field[format::kFieldLastName] = text(kSurname);
      std::string given = text(kFirstName);
      // Cleaning has left single blanks only, so the first one ends the first name. Without a
      // blank, substr takes the whole text.
      std::size_t blank = given.find(' ');
      out.field[format::kFieldFirstName] = given.substr(0, blank);
      if (blank != std::string::npos) {
        // The initial is the first letter of the second word: "JOHN (PAUL) M" gives "P". The
        // search stops at the next blank, so "JOHN 3 M" gives none.
        for (std::size_t n = blank + 1; n < given.size(); ++n) {
          if (given[n] >= 'A' && given[n] <= 'Z') {
            out.field[format::kFieldInitial] = given.substr(n, 1);
            break;
          }
          if (given[n] == ' ') break;
        }
      }
    }
    out.field[format::kFieldStreet] = text(club ? kClubAddress : kAddress);
    out.field[format::kFieldCity] = text(club ? kClubCity : kCity);
    std::string postal = text(club ? kClubPostalCode : kPostalCode);
    // The list may write "K1A 0B1", while the check, the province lookup and the record use
    // "K1A0B1".
    postal.erase(std::remove(postal.begin(), postal.end(), ' '), postal.end());
    if (!is_postal_code(postal)) {
      // A bad postal code costs the row only that field. An empty one is not counted as dropped.
      if (!postal.empty()) ++report.postal_code_dropped;
      postal.clear();
    }
    out.field[format::kFieldZip] = postal;
    // The province column comes first, then the call sign, then the postal code. The last step
    // needs the code as cleaned above; a dropped code is "" there and names no province.
    std::string province = text(club ? kClubProvince : kProvince);
    if (!is_province(province)) {
      province = province_of_call(call);
      if (!province.empty()) {
        ++report.province_from_call;
      } else {
        province = province_of_postal_code(postal);
        if (!province.empty()) ++report.province_from_postal;
      }
    }
    if (province.empty()) {
      counts.add(RowReason::kNoState);
      continue;
    }
    out.field[format::kFieldState] = province;
    out.field[format::kFieldRemarks] = club ? "CLUB STATION" : ised_qualification_text(held);
    out.field[format::kFieldSource] = "ISED";
    writer.write_line(record_line(out));
    counts.add(RowReason::kKept);
  }
  progress.finish();
  if (lines.failed()) {
    // The reader counts only delivered lines, so the line that failed is one past its number.
    // Returning here leaves the records uncommitted.
    std::fprintf(errors, "keldrun-admin import-ised: %s:%llu: read error\n", file.c_str(),
                 static_cast<unsigned long long>(lines.line_number() + 1));
    return false;
  }
  report.records = writer.lines();
  if (!import_acceptable({report.counts}, report.records, options.max_malformed_percent, error)) {
    std::fprintf(errors, "keldrun-admin import-ised: %s; %s not written\n", error.c_str(),
                 options.output.c_str());
    rejects.print_first_rows("keldrun-admin import-ised", errors);
    return false;
  }
  if (!writer.commit(error)) {
    std::fprintf(errors, "keldrun-admin import-ised: %s\n", error.c_str());
    return false;
  }
  if (!rejects.close()) {
    std::fprintf(errors, "keldrun-admin import-ised: %s: cannot write the rejects list\n",
                 options.rejects.c_str());
    return false;
  }
  return true;
}

std::string ised_summary(const IsedImportReport& report) {
  std::string text = report.counts.summary({RowReason::kNoState, RowReason::kMalformed}) + "\n";
  text += "records written: " + std::to_string(report.records) + "\n";
  // This line and the next appear only when there is something to tell, so a run without such
  // cases gives just the counts and the records written.
  if (report.province_from_call + report.province_from_postal > 0) {
    text += "province taken from the call sign " + std::to_string(report.province_from_call) +
            ", from the postal code " + std::to_string(report.province_from_postal) + "\n";
  }
  if (report.postal_code_dropped > 0) {
    text += "postal codes left out (not of the form A9A9A9): " +
            std::to_string(report.postal_code_dropped) + "\n";
  }
  return text;
}

}  // namespace keldrun::tools
