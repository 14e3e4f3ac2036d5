// SPDX-License-Identifier: MIT
// A dump's files from its folder or its archive (see dump_files.h).
#include "import/dump_files.h"

#include "platform/directories.h"
#include "platform/directory_generation.h"

namespace keldrun::tools {
namespace {

// Gives one way to reach a dump's files, whether they lie in a folder or a zip archive. open() has
// to succeed first: it fills either archive_ or folder_, and file() and has() choose their branch
// by whether archive_ is null. In a folder the name is tried as given and then in lower case,
// where only ASCII letters change, whatever the locale.
std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

bool DumpFiles::open(const std::string& input, std::string& error) {
  input_ = input;
  bool is_directory = false;
  if (!platform::directory_or_file(input, is_directory, error)) {
    error = input + ": " + error;
    return false;
  }
  if (is_directory) {
    folder_ = input;
    return true;
  }
  archive_ = ZipArchive::open(input, error);
  if (archive_ == nullptr) error = input + ": " + error;
  return archive_ != nullptr;
}

std::unique_ptr<ByteSource> DumpFiles::file(const std::string& name, std::string& error) {
  if (archive_ != nullptr) {
    auto source = archive_->open_entry(name, error);
    if (source == nullptr) error = input_ + ": " + error;
    return source;
  }
  std::string path = folder_ + "/" + name;
  auto source = open_file_source(path, error);
  if (source == nullptr) {
    // The fallback's error is dropped, so the message keeps the reason for the name that was asked
    // for.
    std::string ignored;
    source = open_file_source(folder_ + "/" + lower_case(name), ignored);
  }
  if (source == nullptr) error = path + ": " + error;
  return source;
}

bool DumpFiles::has(const std::string& name) {
  if (archive_ != nullptr) return archive_->has_entry(name);
  // Anything but a missing path counts, so true does not promise that file() can open it.
  return platform::path_kind(folder_ + "/" + name) != platform::PathKind::kMissing ||
         platform::path_kind(folder_ + "/" + lower_case(name)) != platform::PathKind::kMissing;
}

}  // namespace keldrun::tools
