// Fitting and joining the fields of a record line (see record_line.h).
#include "import/record_line.h"

#include "import/record_text.h"

namespace keldrun::tools {

std::string record_line(ImportedRecord record) {
  std::size_t total = kRecordFieldCount - 1;
  for (std::size_t n = 0; n < kRecordFieldCount; ++n) {
    cut_text(record.field[n], format::kRecordFields[n].room);
    total += record.field[n].size();
  }
  // The builder stores field 0 in the six-character layout: count it at that width.
  const std::size_t call_room = import_room(format::kFieldCallSign);
  if (record.field[format::kFieldCallSign].size() < call_room) {
    total += call_room - record.field[format::kFieldCallSign].size();
  }
  static const std::size_t kShrinkable[] = {format::kFieldRemarks,  format::kFieldStreet,
                                            format::kFieldLastName, format::kFieldFirstName,
                                            format::kFieldCity,     format::kFieldCallHistory,
                                            format::kFieldSource};
  while (total > kLongestRecordLine) {
    std::size_t longest = kShrinkable[0];
    for (std::size_t n : kShrinkable) {
      if (record.field[n].size() > record.field[longest].size()) longest = n;
    }
    std::string& text = record.field[longest];
    std::size_t before = text.size();
    std::size_t excess = total - kLongestRecordLine;
    cut_text(text, before > excess ? before - excess : 0);
    total -= before - text.size();
  }
  std::string line;
  line.reserve(total);
  for (std::size_t n = 0; n < kRecordFieldCount; ++n) {
    if (n > 0) line.push_back('|');
    line += record.field[n];
  }
  return line;
}

std::string cross_reference_line(const std::string& call, const std::string& target) {
  return call + format::kFieldSeparator + format::kCrossReferenceMark + format::kFieldSeparator +
         target;
}

}  // namespace keldrun::tools
