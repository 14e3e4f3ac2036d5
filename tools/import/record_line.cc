// SPDX-License-Identifier: MIT
// Fitting and joining the fields of a record line (see record_line.h).
#include "import/record_line.h"

#include "format/record_line.h"
#include "import/record_text.h"

namespace keldrun::tools {

// Fits one record into the bounds of a stored line before joining its fields. The total starts
// with one separator between neighbouring fields, takes in each field after its own cut, and is
// kept current while the loop shortens whichever free text is longest at that moment.
std::string record_line(ImportedRecord record) {
  std::size_t total = format::kFieldCount - 1;
  for (std::size_t n = 0; n < format::kFieldCount; ++n) {
    cut_text(record.field[n], format::kRecordFields[n].room);
    total += record.field[n].size();
  }
  // The builder stores field 0 in the six-character layout: count it at that width.
  const std::size_t call_room = format::record_field(format::kFieldCallSign).room;
  if (record.field[format::kFieldCallSign].size() < call_room) {
    total += call_room - record.field[format::kFieldCallSign].size();
  }
  static const std::size_t kShrinkable[] = {format::kFieldRemarks,  format::kFieldStreet,
                                            format::kFieldLastName, format::kFieldFirstName,
                                            format::kFieldCity,     format::kFieldCallHistory,
                                            format::kFieldSource};
  while (total > format::kLongestStoredLine) {
    std::size_t longest = kShrinkable[0];
    for (std::size_t n : kShrinkable) {
      if (record.field[n].size() > record.field[longest].size()) longest = n;
    }
    std::string& text = record.field[longest];
    std::size_t before = text.size();
    std::size_t excess = total - format::kLongestStoredLine;
    // With 10 bytes too many, a text of 40 is cut to 30; one shorter than the excess is emptied
    // and the next longest follows. Trailing blanks go too, so the total falls by what was really
    // removed.
    cut_text(text, before > excess ? before - excess : 0);
    total -= before - text.size();
  }
  return format::join_record_fields(record.field);
}

}  // namespace keldrun::tools
