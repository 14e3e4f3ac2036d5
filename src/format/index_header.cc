// SPDX-License-Identifier: MIT
// Encoding and decoding of the sparse index header (see index_header.h).
#include "format/index_header.h"

#include "format/byte_coding.h"

namespace keldrun::format {

// Fields go out one at a time at fixed offsets, so struct padding never reaches the file;
// decode_index_header must use the same offsets and widths.
void encode_index_header(const IndexFileHeader& header, unsigned char out[kIndexHeaderSize]) {
  out[0] = header.mark[0];
  out[1] = header.mark[1];
  put_u16(out + 2, header.entry_size);
  put_i16(out + 4, header.entry_count);
  // Four bytes wide, so the next field starts at 10, not 8.
  put_u32(out + 6, header.database_length);
  put_u16(out + 10, header.block_size);
  put_u16(out + 12, header.format_version);
}

IndexFileHeader decode_index_header(const unsigned char in[kIndexHeaderSize]) {
  IndexFileHeader header;
  header.mark[0] = in[0];
  header.mark[1] = in[1];
  header.entry_size = get_u16(in + 2);
  header.entry_count = get_i16(in + 4);
  header.database_length = get_u32(in + 6);
  header.block_size = get_u16(in + 10);
  header.format_version = get_u16(in + 12);
  return header;
}

// The digit is compared as a character: database 3 needs '3', which is '0' + 3. A
// default-constructed header fails on its zero mark.
bool has_index_mark(const IndexFileHeader& header, int database_number) {
  return header.mark[0] == 'K' && header.mark[1] == '0' + database_number &&
         header.format_version == kIndexFormatVersion;
}

}  // namespace keldrun::format
