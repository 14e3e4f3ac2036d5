// SPDX-License-Identifier: MIT
// Zip archive entries as byte streams (see zip_archive.h).
#include "import/zip_archive.h"

#ifdef KELDRUN_HAVE_LIBZIP
#include <zip.h>
#endif

namespace keldrun::tools {

#ifdef KELDRUN_HAVE_LIBZIP

// Reads zip archives through libzip and hands out a single entry as a byte stream. Opening yields
// an object that owns the libzip archive; an entry is then found by its base name, and the stream
// returned owns the opened entry and closes it when destroyed. The stream reads through the
// archive, so the archive object has to outlive its use. Without libzip the same methods are still
// defined, but opening fails with a message, so callers need no conditional code.
struct ZipArchive::Handle {
  zip_t* archive;
};

namespace {

class ZipEntrySource : public ByteSource {
 public:
  ZipEntrySource(zip_file_t* file, std::string name, std::uint64_t size)
      : file_(file), name_(std::move(name)), size_(size) {}
  ~ZipEntrySource() override { zip_fclose(file_); }
  long read(char* buffer, std::size_t room) override {
    zip_int64_t got = zip_fread(file_, buffer, room);
    // zip_fread gives 0 at the end of the entry, which passes through unchanged; a negative result
    // becomes -1.
    return got < 0 ? -1 : static_cast<long>(got);
  }
  std::uint64_t size() const override { return size_; }
  const std::string& name() const override { return name_; }

 private:
  zip_file_t* file_;
  std::string name_;
  std::uint64_t size_;
};

// Returns a pointer into `entry` itself, valid only as long as that string. "week/HD.dat" gives
// "HD.dat", and a folder entry such as "week/" gives an empty name.
const char* base_name(const char* entry) {
  const char* base = entry;
  for (const char* p = entry; *p != '\0'; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

// Entry names are compared without regard to ASCII case.
bool same_name_ignoring_case(const char* a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::size_t n = 0;
  for (; a[n] != '\0'; ++n) {
    if (n == b.size() || lower(a[n]) != lower(b[n])) return false;
  }
  // `a` has ended here, so `b` must end too; otherwise "HD" would match "HD.dat".
  return n == b.size();
}

}  // namespace

bool zip_support_available() {
  return true;
}

ZipArchive::~ZipArchive() {
  if (handle_ != nullptr) zip_discard(handle_->archive);
  delete handle_;
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, code);
    // The text belongs to `detail`, so it is copied into `error` before zip_error_fini releases
    // it.
    error = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    return nullptr;
  }
  // make_unique cannot reach the private constructor.
  std::unique_ptr<ZipArchive> result(new ZipArchive());
  result->path_ = path;
  result->handle_ = new Handle{archive};
  return result;
}

std::unique_ptr<ByteSource> ZipArchive::open_entry(const std::string& name, std::string& error) {
  zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  // Every entry of that name is looked for: an archive that holds two would have one of them
  // read and the other left out unseen, so it is refused.
  zip_int64_t found = -1;
  std::string found_name;
  std::uint64_t found_size = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t info;
    if (zip_stat_index(handle_->archive, static_cast<zip_uint64_t>(index), 0, &info) != 0) {
      continue;
    }
    if ((info.valid & ZIP_STAT_NAME) == 0 || !same_name_ignoring_case(base_name(info.name), name)) {
      continue;
    }
    if (found >= 0) {
      error = "the archive has two entries named " + name + " (" + found_name + " and " +
              info.name + "); it is refused";
      return nullptr;
    }
    found = index;
    found_name = info.name;
    // A size that libzip does not know is passed on as 0, so 0 does not prove an empty entry.
    found_size = (info.valid & ZIP_STAT_SIZE) != 0 ? info.size : 0;
  }
  if (found < 0) {
    error = "the archive has no entry " + name;
    return nullptr;
  }
  zip_file_t* file = zip_fopen_index(handle_->archive, static_cast<zip_uint64_t>(found), 0);
  if (file == nullptr) {
    error = zip_strerror(handle_->archive);
    return nullptr;
  }
  return std::make_unique<ZipEntrySource>(file, path_ + ":" + found_name, found_size);
}

// Stops at the first match, so it also returns true where open_entry refuses the archive for
// holding two, such as "a/HD.dat" and "b/hd.dat".
bool ZipArchive::has_entry(const std::string& name) const {
  zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* entry = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(index), 0);
    if (entry != nullptr && same_name_ignoring_case(base_name(entry), name)) return true;
  }
  return false;
}

#else  // no libzip in this build

// Empty, but defined so that `delete handle_` in the destructor works on a complete type.
struct ZipArchive::Handle {};

bool zip_support_available() {
  return false;
}

ZipArchive::~ZipArchive() {
  delete handle_;
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string&, std::string& error) {
  error =
      "this keldrun-admin was built without zip support; unpack the archive and give its folder";
  return nullptr;
}

std::unique_ptr<ByteSource> ZipArchive::open_entry(const std::string&, std::string& error) {
  error = "no zip support";
  return nullptr;
}

bool ZipArchive::has_entry(const std::string&) const {
  return false;
}

#endif

}  // namespace keldrun::tools
