// SPDX-License-Identifier: MIT
// Reading entries of a zip archive as byte streams (with libzip when the build has it).
#pragma once

#include <memory>
#include <string>

#include "import/line_reader.h"

namespace keldrun::tools {

// True when this build can read zip archives.
bool zip_support_available();

class ZipArchive {
 public:
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Opens the archive; on failure returns null and sets `error`.
  static std::unique_ptr<ZipArchive> open(const std::string& path, std::string& error);
  // The entry whose name, without any folder part, equals `name` regardless of case; null when
  // the archive has none (`error` then says so) or it cannot be opened.
  std::unique_ptr<ByteSource> open_entry(const std::string& name, std::string& error);
  // Whether the archive has an entry whose base name equals `name` regardless of case.
  bool has_entry(const std::string& name) const;

 private:
  ZipArchive() = default;
  struct Handle;
  std::string path_;
  Handle* handle_ = nullptr;
};

}  // namespace keldrun::tools
