// SPDX-License-Identifier: MIT
// The three one-line list layouts (name, city, ZIP): fixed columns of a line of 78 blanks,
// each column a field cut to its width and padded with blanks, written by hand from the
// line's fields found in one pass (a page shows up to nineteen of these lines).
#include <cstdio>
#include <cstring>

#include "display/record_display.h"
#include "engine/database.h"
#include "format/call_sign.h"
#include "format/record_layout.h"

namespace keldrun {

namespace {

constexpr int kFieldMax = static_cast<int>(format::kDisplayFieldLength);
constexpr int kFieldRoom = kFieldMax + 1;
constexpr int kCallSignMax = static_cast<int>(format::kCallSignLength);
constexpr int kListNameMax = 30;  // characters of a first or last name a list line shows

// The columns, counted from 0, and their widths. Every layout begins with the call sign
// (right-aligned in 6), two blanks, the class (1), two blanks and the name text, which is
// the first name, the initial and the last name, each followed by one blank.
constexpr size_t kClassAt = 8;
constexpr size_t kNameAt = 11;
constexpr size_t kNameWidthOfNameList = 61;
constexpr size_t kNameWidthOfCityList = 31;
constexpr size_t kNameWidthOfZipList = 26;
constexpr size_t kCityListStreetAt = 43;
constexpr size_t kCityListStreetWidth = 28;
constexpr size_t kCityListPostalCodeAt = 71;  // "K1A 0B1", over the street's last blank
constexpr size_t kCityListZipAt = 72;
constexpr size_t kCityListZipWidth = 5;
constexpr size_t kPostalCodeLength = 6;
constexpr size_t kZipListStreetAt = 38;
constexpr size_t kZipListStreetWidth = 23;
constexpr size_t kZipListCityAt = 62;
constexpr size_t kZipListCityWidth = 16;

// One list line as it is built: its text ends at `end`, where the line feed goes.
struct ListLine {
  char text[LIST_LINE_WIDTH + 1];
  size_t end = 0;
};

// `text` cut at `width` bytes and padded with blanks to it, from column `at`; the line ends
// after it. The columns of every layout lie within the line's width.
void put_left(ListLine& list_line, size_t at, const char* text, size_t width) {
  size_t length = 0;
  while (length < width && text[length] != '\0') ++length;
  std::memcpy(list_line.text + at, text, length);
  std::memset(list_line.text + at + length, ' ', width - length);
  list_line.end = at + width;
}

void put_blank(ListLine& list_line) {
  list_line.text[list_line.end++] = ' ';
}

// The call sign, the class and the name text with the layout's name width.
void start_list_line(ListLine& list_line, const LineFields& fields, size_t name_width) {
  std::memset(list_line.text, ' ', LIST_LINE_WIDTH);
  char field[kFieldRoom];
  fields.copy(field, format::kFieldCallSign, kCallSignMax);
  format::compact_call_sign(field);  // keeps the text's length
  const size_t call_length = std::strlen(field);
  std::memcpy(list_line.text + (kCallSignMax - call_length), field, call_length);
  fields.copy(field, format::kFieldClass, 1);
  put_left(list_line, kClassAt, field, 1);
  char name_text[3 * (kListNameMax + 1)];
  size_t length = 0;
  const int name_fields[] = {format::kFieldFirstName, format::kFieldInitial,
                             format::kFieldLastName};
  const int name_max[] = {kListNameMax, 1, kListNameMax};
  for (int i = 0; i < 3; ++i) {
    fields.copy(name_text + length, name_fields[i], name_max[i]);
    length += std::strlen(name_text + length);
    name_text[length++] = ' ';
  }
  name_text[length] = '\0';
  put_left(list_line, kNameAt, name_text, name_width);
  put_blank(list_line);
}

void print_list_line(ListLine& list_line) {
  list_line.text[list_line.end] = '\n';
  std::fwrite(list_line.text, 1, list_line.end + 1, stdout);
}

}  // namespace

void print_name_list_line(const char* line) {
  const LineFields fields(line);
  ListLine list_line;
  start_list_line(list_line, fields, kNameWidthOfNameList);
  print_list_line(list_line);
}

void print_city_list_line(const char* line) {
  const LineFields fields(line);
  ListLine list_line;
  start_list_line(list_line, fields, kNameWidthOfCityList);
  char field[kFieldRoom];
  fields.copy(field, format::kFieldStreet, kFieldMax);
  put_left(list_line, kCityListStreetAt, field, kCityListStreetWidth);
  put_blank(list_line);
  fields.copy(field, format::kFieldZip, kFieldMax);
  if (std::strlen(field) == kPostalCodeLength) {
    // Written over the street's last blank: three characters, a blank, three characters.
    put_left(list_line, kCityListPostalCodeAt, field, 3);
    put_blank(list_line);
    put_left(list_line, list_line.end, field + 3, 3);
  } else {
    put_left(list_line, kCityListZipAt, field, kCityListZipWidth);
  }
  print_list_line(list_line);
}

void print_zip_list_line(const char* line) {
  const LineFields fields(line);
  ListLine list_line;
  start_list_line(list_line, fields, kNameWidthOfZipList);
  char field[kFieldRoom];
  fields.copy(field, format::kFieldStreet, kFieldMax);
  put_left(list_line, kZipListStreetAt, field, kZipListStreetWidth);
  put_blank(list_line);
  fields.copy(field, format::kFieldCity, kFieldMax);
  put_left(list_line, kZipListCityAt, field, kZipListCityWidth);
  print_list_line(list_line);
}

}  // namespace keldrun
