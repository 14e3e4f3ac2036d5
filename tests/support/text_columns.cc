// SPDX-License-Identifier: MIT
// Test-side list-line builders: plain string concatenation over the documented columns.
#include "text_columns.h"

namespace keldrun::testing {

// Builds the expected text of list lines: each line builder starts with lead and joins cells that
// column cuts or pads, so an overlong or empty text does not shift the fields after it.
std::string column(const std::string& text, size_t width) {
  std::string cell = text.substr(0, width);
  cell.append(width - cell.size(), ' ');
  return cell;
}

namespace {

// The call sign is right-aligned in its six columns (a stored call sign always fills them).
std::string lead(const std::string& call, const std::string& licence_class) {
  // Cutting to six first keeps 6 - cut.size() from wrapping below zero; W1AW gets two blanks in
  // front.
  std::string cut = call.substr(0, 6);
  return std::string(6 - cut.size(), ' ') + cut + "  " + column(licence_class, 1) + "  ";
}

}  // namespace

std::string name_list_line(const std::string& call, const std::string& licence_class,
                           const std::string& name_text) {
  return lead(call, licence_class) + column(name_text, 61) + " \n";
}

std::string zip_list_line(const std::string& call, const std::string& licence_class,
                          const std::string& name_text, const std::string& street,
                          const std::string& city) {
  return lead(call, licence_class) + column(name_text, 26) + " " + column(street, 23) + " " +
         column(city, 16) + "\n";
}

std::string city_list_line(const std::string& call, const std::string& licence_class,
                           const std::string& name_text, const std::string& street,
                           const std::string& zip) {
  std::string line = lead(call, licence_class) + column(name_text, 31) + " " + column(street, 28);
  // K1A0B1 becomes "K1A 0B1", seven characters right after the street, against six for the blank
  // and a five-column code, so this line has 79 bytes and the other 78.
  if (zip.size() == 6) return line + zip.substr(0, 3) + " " + zip.substr(3, 3) + "\n";
  return line + " " + column(zip, 5) + "\n";
}

}  // namespace keldrun::testing
