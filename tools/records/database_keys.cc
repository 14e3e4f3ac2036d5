// SPDX-License-Identifier: MIT
// Database names, sort keys and index key forms (see database_keys.h).
#include "records/database_keys.h"

#include <cstring>

#include "format/index_key.h"

namespace keldrun::tools::records {

namespace {

// Turns a record's fields into the byte strings that order each database and into the fixed-width
// entries of its index. A sort key is built in one pass through a KeyWriter: write_search_order
// puts down the searchable part, and sort_key goes on in the same buffer with the tie-breakers, so
// the search key is a leading part of the sort key. Index entries are formed apart from this, by
// format::index_key from the same fields, with names and widths taken from the format's database
// table.
class KeyWriter {
 public:
  explicit KeyWriter(char* out) : out_(out) {}
  void text(std::string_view text) {
    // Clips to the room left, so an overlong key is cut short at kSortKeyRoom: with 318 of the 320
    // bytes used, a five-character text adds 2. length_ never passes kSortKeyRoom, so the
    // subtraction cannot wrap.
    std::size_t n = text.size() < kSortKeyRoom - length_ ? text.size() : kSortKeyRoom - length_;
    if (n == 0) return;  // an empty view may have no data pointer at all
    std::memcpy(out_ + length_, text.data(), n);
    length_ += n;
  }
  // NUL sorts below any byte of a field, which puts LEE, TOM before LEEDS, ANN: the keys first
  // differ where one has NUL and the other D.
  void separator() {
    if (length_ < kSortKeyRoom) out_[length_++] = '\0';
  }
  void call_sign(std::string_view call) {
    char ordered[kCallSignLength] = {' ', ' ', ' ', ' ', ' ', ' '};
    // "W 1AW " goes in as "1AW W ". call_sign_order_bytes reads six characters, so a shorter view
    // is not passed on and leaves six blanks instead.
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
      key.call_sign(f.field[format::kFieldCallSign]);
      break;
    case format::Database::kName:
      key.text(f.field[format::kFieldLastName]);
      key.separator();
      key.text(f.field[format::kFieldFirstName]);
      break;
    case format::Database::kZip:
      key.text(f.field[format::kFieldZip]);
      break;
    case format::Database::kCity:
      key.text(f.field[format::kFieldState]);
      key.separator();
      key.text(f.field[format::kFieldCity]);
      break;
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
  // Last and first name are already in the key as its search order; repeating them would only use
  // up room.
  if (database == format::Database::kName) {
    key.separator();
    key.text(f.field[format::kFieldInitial]);
  } else {
    key.separator();
    key.text(f.field[format::kFieldLastName]);
    key.separator();
    key.text(f.field[format::kFieldFirstName]);
    key.separator();
    key.text(f.field[format::kFieldInitial]);
  }
  key.separator();
  // The call sign comes last, so it decides only between records whose other key fields are all
  // equal.
  key.call_sign(f.field[format::kFieldCallSign]);
  return key.length();
}

std::size_t index_entry_size(format::Database database) {
  return format::database_format(database).index_entry_size;
}

std::size_t index_compared_length(format::Database database) {
  return format::database_format(database).index_compared;
}

void index_entry_form(format::Database database, const RecordFields& f, unsigned char* out) {
  const std::size_t width = index_entry_size(database);
  switch (database) {
    case format::Database::kCallsign:
      // A database searched by a single field passes an empty second part.
      format::index_key(database, f.field[format::kFieldCallSign], {}, out, width);
      break;
    case format::Database::kName:
      format::index_key(database, f.field[format::kFieldLastName], f.field[format::kFieldFirstName],
                        out, width);
      break;
    case format::Database::kZip:
      format::index_key(database, f.field[format::kFieldZip], {}, out, width);
      break;
    case format::Database::kCity:
      format::index_key(database, f.field[format::kFieldState], f.field[format::kFieldCity], out,
                        width);
      break;
  }
}

int compare_index_entries(format::Database database, const unsigned char* a,
                          const unsigned char* b) {
  // Bytes past the compared length, such as the eleventh of a name entry, do not affect the
  // result.
  return format::compare_index_keys(a, b, index_compared_length(database));
}

}  // namespace keldrun::tools::records
