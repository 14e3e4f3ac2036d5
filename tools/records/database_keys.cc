// Database names, sort keys and index key forms (see database_keys.h).
#include "records/database_keys.h"

#include <cstring>

namespace keldrun::tools::records {

namespace {

// Turns the fields of a line into the byte strings the databases are ordered and searched by. One
// KeyWriter appends the parts of a key in sequence, and write_search_order feeds both key
// functions, so a search key is the leading part of the sort key for the same fields. Index
// entries take a separate path: index_entry_form cuts and pads the fields to a fixed size, and
// compare_index_entries orders the results. File names, titles and sizes come from the format
// table.
constexpr std::size_t kNameIndexLastNameLength = 9;

class KeyWriter {
 public:
  explicit KeyWriter(char* out) : out_(out) {}
  void text(std::string_view text) {
    // Text that does not fit is cut at kSortKeyRoom, so length_ cannot pass the room and this
    // subtraction cannot wrap.
    std::size_t n = text.size() < kSortKeyRoom - length_ ? text.size() : kSortKeyRoom - length_;
    if (n == 0) return;  // an empty view may have no data pointer at all
    std::memcpy(out_ + length_, text.data(), n);
    length_ += n;
  }
  void separator() {
    // NUL is below any byte a field may hold, so a shorter text sorts first: "LEE" NUL comes
    // before "LEES" whatever the first names are.
    if (length_ < kSortKeyRoom) out_[length_++] = '\0';
  }
  void call_sign(std::string_view call) {
    char ordered[kCallSignLength] = {' ', ' ', ' ', ' ', ' ', ' '};
    // "W 1AW " becomes "1AW W ". A shorter field is not read, since the reordering takes six
    // characters; six blanks stand in for it.
    if (call.size() >= kCallSignLength) call_sign_order_bytes(call.data(), ordered);
    text(std::string_view(ordered, kCallSignLength));
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t length_ = 0;
};

void write_search_order(format::Database database, const RecordFields& f, KeyWriter& key) {
  switch (database) {
    case format::Database::kCallsign:
      key.call_sign(f.field[0]);
      break;
    case format::Database::kName:
      key.text(f.field[2]);
      key.separator();
      key.text(f.field[3]);
      break;
    case format::Database::kZip:
      key.text(f.field[8]);
      break;
    case format::Database::kCity:
      key.text(f.field[7]);
      key.separator();
      key.text(f.field[6]);
      break;
  }
}

void copy_padded(unsigned char* out, std::size_t room, std::string_view text, char pad) {
  for (std::size_t i = 0; i < room; ++i) {
    out[i] = static_cast<unsigned char>(i < text.size() ? text[i] : pad);
  }
}

}  // namespace

const char* database_file_name(format::Database database) {
  return format::database_format(database).text_file;
}

const char* index_file_name(format::Database database) {
  return format::database_format(database).index_file;
}

const char* database_title(format::Database database) {
  return format::database_format(database).title;
}

std::size_t search_order_key(format::Database database, const RecordFields& fields, char* out) {
  KeyWriter key(out);
  write_search_order(database, fields, key);
  return key.length();
}

std::size_t sort_key(format::Database database, const RecordFields& f, char* out) {
  KeyWriter key(out);
  write_search_order(database, f, key);
  if (database == format::Database::kCallsign) return key.length();
  if (database == format::Database::kName) {
    key.separator();
    key.text(f.field[4]);
  } else {
    // The name order already holds last and first name; ZIP and city must add them here before the
    // initial.
    key.separator();
    key.text(f.field[2]);
    key.separator();
    key.text(f.field[3]);
    key.separator();
    key.text(f.field[4]);
  }
  key.separator();
  key.call_sign(f.field[0]);
  return key.length();
}

std::size_t index_entry_size(format::Database database) {
  return format::database_format(database).index_entry_size;
}

std::size_t index_compared_length(format::Database database) {
  return format::database_format(database).index_compared;
}

void index_entry_form(format::Database database, const RecordFields& f, unsigned char* out) {
  switch (database) {
    case format::Database::kCallsign: {
      char ordered[kCallSignLength] = {' ', ' ', ' ', ' ', ' ', ' '};
      if (f.field[0].size() >= kCallSignLength) call_sign_order_bytes(f.field[0].data(), ordered);
      // The prefix is left out, so W1AW and K1AW share the entry "1AW ".
      std::memcpy(out, ordered, 4);
      break;
    }
    case format::Database::kName:
      // Blanks, not NULs, fill a short last name: a NUL would end the comparison before the first
      // name's character at byte 9.
      copy_padded(out, kNameIndexLastNameLength, f.field[2], ' ');
      out[9] = f.field[3].empty() ? 0 : static_cast<unsigned char>(f.field[3][0]);
      out[10] = 0;
      break;
    case format::Database::kZip:
      copy_padded(out, 6, f.field[8], '\0');
      break;
    case format::Database::kCity: {
      std::string_view state = f.field[7].substr(0, f.field[7].size() < 8 ? f.field[7].size() : 8);
      copy_padded(out, 8, state, '\0');
      // State and city run together without a separator: "CT" and "HARTFORD" give "CTHARTFO".
      if (state.size() < 8) copy_padded(out + state.size(), 8 - state.size(), f.field[6], '\0');
      break;
    }
  }
}

int compare_index_entries(format::Database database, const unsigned char* a,
                          const unsigned char* b) {
  std::size_t length = index_compared_length(database);
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Equal NULs end both texts, so whatever follows them does not count.
    if (a[i] == 0) return 0;
  }
  return 0;
}

}  // namespace keldrun::tools::records
