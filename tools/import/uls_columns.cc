// SPDX-License-Identifier: MIT
// The column rules of the US dump's record types (see uls_columns.h). Widths are those of the
// published table definitions.
#include "import/uls_columns.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace keldrun::tools {
namespace {

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
bool identifier(std::string_view text) {
  return !text.empty() && all_digits(text);
}
bool number_or_empty(std::string_view text) {
  return all_digits(text);
}
bool date_or_empty(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
  for (std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}
bool letters_or_digits(std::string_view text) {
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
bool letters_or_empty(std::string_view text) {
  for (char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
bool state_or_empty(std::string_view text) {
  return text.empty() || (text.size() == 2 && letters_or_empty(text));
}

ColumnRule room(std::size_t bytes) {
  return {false, bytes, nullptr};
}
ColumnRule text_room(std::size_t bytes) {
  return {true, bytes, nullptr};
}
ColumnRule checked(std::size_t bytes, bool (*valid)(std::string_view)) {
  return {false, bytes, valid};
}

// Record type, unique system identifier, file number, EBF number, call sign: the first five
// columns of all three types.
std::vector<ColumnRule> common_columns() {
  return {room(2), checked(9, identifier), room(14), room(30), checked(10, letters_or_digits)};
}

std::vector<ColumnRule> header_columns() {
  std::vector<ColumnRule> c = common_columns();
  c.push_back(checked(1, letters_or_empty));                                   // licence status
  c.push_back(checked(2, letters_or_empty));                                   // radio service
  for (int n = 7; n <= 9; ++n) c.push_back(checked(10, date_or_empty));        // grant to cancelled
  c.push_back(room(10));                                                       // eligibility rule
  for (int n = 11; n <= 29; ++n) c.push_back(room(1));                         // one-letter answers
  for (std::size_t width : {20, 1, 20, 3, 40}) c.push_back(text_room(width));  // certifier
  for (int n = 35; n <= 41; ++n) c.push_back(room(1));
  c.push_back(checked(10, date_or_empty));    // effective
  c.push_back(checked(10, date_or_empty));    // last action
  c.push_back(checked(10, number_or_empty));  // auction
  for (int n = 45; n <= 58; ++n) c.push_back(room(1));
  return c;
}

std::vector<ColumnRule> entity_columns() {
  std::vector<ColumnRule> c = common_columns();
  c.push_back(checked(2, letters_or_empty));  // entity type
  c.push_back(room(9));                       // licensee identifier
  for (std::size_t width : {200, 20, 1, 20, 3}) c.push_back(text_room(width));  // names
  c.push_back(room(10));                                                        // phone
  c.push_back(room(10));                                                        // fax
  c.push_back(room(50));                                                        // e-mail
  c.push_back(text_room(60));                                                   // street
  c.push_back(text_room(20));                                                   // city
  c.push_back(checked(2, state_or_empty));                                      // state
  c.push_back(checked(9, number_or_empty));                                     // ZIP code
  c.push_back(text_room(20));                                                   // PO box
  c.push_back(text_room(35));                                                   // attention line
  c.push_back(room(3));                                                         // SGIN
  c.push_back(checked(10, number_or_empty));                                    // FRN
  c.push_back(checked(1, letters_or_empty));                                    // applicant type
  c.push_back(room(40));                        // applicant type, other
  c.push_back(room(1));                         // status code
  c.push_back(checked(10, date_or_empty));      // status date
  c.push_back(room(1));                         // 3.7 GHz licence type
  c.push_back(checked(9, number_or_empty));     // linked identifier
  c.push_back(checked(10, letters_or_digits));  // linked call sign
  return c;
}

std::vector<ColumnRule> amateur_columns() {
  std::vector<ColumnRule> c = common_columns();
  c.push_back(checked(1, letters_or_empty));    // operator class
  c.push_back(room(1));                         // group code
  c.push_back(checked(3, number_or_empty));     // region code
  c.push_back(checked(10, letters_or_digits));  // trustee call sign
  for (int n = 9; n <= 13; ++n) c.push_back(room(1));
  c.push_back(room(12));                        // vanity relationship
  c.push_back(checked(10, letters_or_digits));  // previous call sign
  c.push_back(checked(1, letters_or_empty));    // previous operator class
  c.push_back(text_room(50));                   // trustee name
  return c;
}

}  // namespace

const std::vector<ColumnRule>& uls_header_columns() {
  static const std::vector<ColumnRule> columns = header_columns();
  return columns;
}

const std::vector<ColumnRule>& uls_entity_columns() {
  static const std::vector<ColumnRule> columns = entity_columns();
  return columns;
}

const std::vector<ColumnRule>& uls_amateur_columns() {
  static const std::vector<ColumnRule> columns = amateur_columns();
  return columns;
}

}  // namespace keldrun::tools
