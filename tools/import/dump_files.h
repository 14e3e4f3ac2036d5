// SPDX-License-Identifier: MIT
// The files of one US licence dump (HD.dat, EN.dat, AM.dat, counts), read from the folder it
// was unpacked into or straight from its zip archive.
#pragma once

#include <memory>
#include <string>

#include "import/line_reader.h"
#include "import/zip_archive.h"

namespace keldrun::tools {

class DumpFiles {
 public:
  // Opens the folder or archive `input`; false with `error` ("INPUT: reason") when it cannot.
  bool open(const std::string& input, std::string& error);
  // The file `name` of the dump (in a folder also under its lower-case name); null with
  // `error` naming the file when it cannot be opened.
  std::unique_ptr<ByteSource> file(const std::string& name, std::string& error);
  // Whether the dump holds a file `name` (in either case).
  bool has(const std::string& name);
  const std::string& input() const { return input_; }

 private:
  std::string input_;
  std::string folder_;
  std::unique_ptr<ZipArchive> archive_;
};

}  // namespace keldrun::tools
