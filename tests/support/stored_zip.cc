// SPDX-License-Identifier: MIT
// Stored (uncompressed) zip archives for tests, with the CRC-32 computed bit by bit.
#include "stored_zip.h"

#include <cstdint>

namespace keldrun::testing {
namespace {

uint32_t crc32_of(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string archive;
  std::string directory;
  for (const auto& [name, contents] : entries) {
    const uint32_t crc = crc32_of(contents);
    const auto size = static_cast<uint32_t>(contents.size());
    const auto header_at = static_cast<uint32_t>(archive.size());
    put32(archive, 0x04034B50);  // local file header
    put16(archive, 20);          // version needed
    put16(archive, 0);           // flags
    put16(archive, 0);           // method: stored
    put16(archive, 0);           // time
    put16(archive, 0x21);        // date: 1 January 1980
    put32(archive, crc);
    put32(archive, size);
    put32(archive, size);
    put16(archive, static_cast<uint32_t>(name.size()));
    put16(archive, 0);  // extra field length
    archive += name;
    archive += contents;

    put32(directory, 0x02014B50);  // central directory entry
    put16(directory, 20);          // version made by
    put16(directory, 20);          // version needed
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<uint32_t>(name.size()));
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, header_at);
    directory += name;
  }
  const auto directory_at = static_cast<uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054B50);  // end of central directory
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<uint32_t>(entries.size()));
  put16(archive, static_cast<uint32_t>(entries.size()));
  put32(archive, static_cast<uint32_t>(directory.size()));
  put32(archive, directory_at);
  put16(archive, 0);
  return archive;
}

}  // namespace keldrun::testing
