// SPDX-License-Identifier: MIT
// The fallbacks of the platform's file code, run by a system-call table whose entries fail as
// a disk or a file system does: replacing a file by each of its ways (the spare, an unnamed
// file, a named one; an exchange of names or a plain rename), the tools' files written in one
// step, and reading (a failed read, a mapping refused).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/staged_file.h"
#include "platform/system_calls.h"
#include "temp_dir_test.h"

namespace keldrun::platform {
namespace {

namespace fs = std::filesystem;

// What the faulting table makes fail (0: nothing), and what it saw. One test at a time sets it.
struct Faults {
  // Refuses taking the lock but not releasing it, and leaves locks on ordinary files alone.
  int lock_directory = 0;  // flock of a directory
  int unnamed_open = 0;    // open or openat with O_TMPFILE
  int exchange = 0;        // renameat2 with RENAME_EXCHANGE
  // Also applies to renameat2 when it is called without RENAME_EXCHANGE, so a plain rename fails
  // by either call.
  int rename = 0;          // renameat
  // linkat with AT_EMPTY_PATH, which names the file by its descriptor.
  int link_by_descriptor = 0;
  // linkat with AT_SYMLINK_FOLLOW, which reaches the unnamed file through its link under /proc.
  int link_through_proc = 0;
  int write = 0;  // pwrite
  int fsync = 0;
  int close_written = 0;  // close of a file opened for writing (it is closed all the same)
  int proc_access = 0;    // access to /proc/self/fd
  int pread = 0;
  int mmap = 0;
  // Seen.
  int named_temporaries = 0;  // mkostemp calls
  // Successful opens only; a refused one leaves the count as it was, which way_taken relies on.
  int unnamed_files = 0;      // unnamed files opened
  int exchanges = 0;          // exchanges of names made
  int spares_opened = 0;      // spares opened for writing
};
// Global because the table holds plain functions, which have no argument through which a test
// could hand them its settings.
Faults faults;

// Fails in the manner of a system call, so the code under test finds the reason in errno.
int fail(int error) {
  errno = error;
  return -1;
}

// Asks through the real table, so the check is not itself subject to a fault.
bool is_directory(int fd) {
  struct stat info;
  return kPosixSystemCalls.fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// The access mode is a small number within the flags and not a single bit, so it is masked out
// before the comparison; write-only and read-write both count.
bool opened_for_writing(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

int faulting_open(const char* path, int flags, mode_t mode) {
  // O_TMPFILE contains the bits of O_DIRECTORY, so all its bits are compared; a plain "!= 0" would
  // also catch the opening of an ordinary directory.
  if ((flags & O_TMPFILE) == O_TMPFILE && faults.unnamed_open != 0)
    return fail(faults.unnamed_open);
  int fd = kPosixSystemCalls.open(path, flags, mode);
  if (fd >= 0 && (flags & O_TMPFILE) == O_TMPFILE) ++faults.unnamed_files;
  return fd;
}
int faulting_openat(int dir_fd, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && faults.unnamed_open != 0)
    return fail(faults.unnamed_open);
  int fd = kPosixSystemCalls.openat(dir_fd, path, flags, mode);
  if (fd >= 0 && (flags & O_TMPFILE) == O_TMPFILE) ++faults.unnamed_files;
  const std::string name = path;
  const std::string spare_suffix = ".keldrun-spare";
  // Looks at the end of the name, so the spare of any file is recognised; the size test keeps the
  // subtraction from wrapping on a short name.
  if (fd >= 0 && name.size() > spare_suffix.size() &&
      name.compare(name.size() - spare_suffix.size(), spare_suffix.size(), spare_suffix) == 0) {
    ++faults.spares_opened;
  }
  return fd;
}
int faulting_close(int fd) {
  // Must be asked before the close, since the descriptor has no flags to read afterwards.
  const bool written = opened_for_writing(fd);
  // The real close runs even when a failure is to be reported, so no descriptor is leaked and its
  // locks are let go.
  const int result = kPosixSystemCalls.close(fd);
  if (written && faults.close_written != 0) return fail(faults.close_written);
  return result;
}
ssize_t faulting_pread(int fd, void* buffer, size_t count, off_t offset) {
  // The fault comes before the real call, so a failed read leaves the buffer untouched.
  if (faults.pread != 0) return fail(faults.pread);
  return kPosixSystemCalls.pread(fd, buffer, count, offset);
}
ssize_t faulting_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  // Nothing reaches the file on a fault: this is a write that fails outright, not one that stops
  // part-way.
  if (faults.write != 0) return fail(faults.write);
  return kPosixSystemCalls.pwrite(fd, buffer, count, offset);
}
int faulting_access(const char* path, int mode) {
  // rfind from position 0 is a test for the prefix, so access to other paths still gets the real
  // answer.
  if (faults.proc_access != 0 && std::string(path).rfind("/proc/", 0) == 0) {
    return fail(faults.proc_access);
  }
  return kPosixSystemCalls.access(path, mode);
}
int faulting_fsync(int fd) {
  if (faults.fsync != 0) return fail(faults.fsync);
  return kPosixSystemCalls.fsync(fd);
}
int faulting_flock(int fd, int operation) {
  // A release must go through even while the fault is set. Locks on files stay real too, which the
  // test of a live link name needs.
  if (faults.lock_directory != 0 && (operation & LOCK_UN) == 0 && is_directory(fd)) {
    return fail(faults.lock_directory);
  }
  return kPosixSystemCalls.flock(fd, operation);
}
int faulting_renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (faults.rename != 0) return fail(faults.rename);
  return kPosixSystemCalls.renameat(from_dir, from, to_dir, to);
}
int faulting_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  // The two faults are kept apart by the flag, so a case can refuse the exchange and still let the
  // plain rename that follows succeed.
  if ((flags & RENAME_EXCHANGE) != 0 && faults.exchange != 0) return fail(faults.exchange);
  if ((flags & RENAME_EXCHANGE) == 0 && faults.rename != 0) return fail(faults.rename);
  int result = kPosixSystemCalls.renameat2(from_dir, from, to_dir, to, flags);
  if (result == 0 && (flags & RENAME_EXCHANGE) != 0) ++faults.exchanges;
  return result;
}
int faulting_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  // The two flags tell the two ways of linking apart. With the first alone refused, the code can
  // go on to the link through /proc; with both refused, the unnamed file cannot be given a name.
  if ((flags & AT_EMPTY_PATH) != 0 && faults.link_by_descriptor != 0) {
    return fail(faults.link_by_descriptor);
  }
  if ((flags & AT_SYMLINK_FOLLOW) != 0 && faults.link_through_proc != 0) {
    return fail(faults.link_through_proc);
  }
  return kPosixSystemCalls.linkat(from_dir, from, to_dir, to, flags);
}
int counting_mkostemp(char* name_template, int flags) {
  // Counts the attempt before its result is known, unlike the counter of unnamed files.
  ++faults.named_temporaries;
  return kPosixSystemCalls.mkostemp(name_template, flags);
}
void* faulting_mmap(void* at, size_t length, int protection, int flags, int fd, off_t offset) {
  // mmap reports failure by MAP_FAILED, not by -1 as an int or a null pointer, so fail() cannot be
  // used here.
  if (faults.mmap != 0) {
    errno = faults.mmap;
    return MAP_FAILED;
  }
  return kPosixSystemCalls.mmap(at, length, protection, flags, fd, offset);
}

SystemCalls faulting_calls() {
  // Starts as a copy of the real table, so entries not replaced below, such as fstat, keep
  // working.
  SystemCalls calls = kPosixSystemCalls;
  calls.open = faulting_open;
  calls.openat = faulting_openat;
  calls.close = faulting_close;
  calls.pread = faulting_pread;
  calls.pwrite = faulting_pwrite;
  calls.access = faulting_access;
  calls.fsync = faulting_fsync;
  calls.flock = faulting_flock;
  calls.renameat = faulting_renameat;
  calls.renameat2 = faulting_renameat2;
  calls.linkat = faulting_linkat;
  calls.mkostemp = counting_mkostemp;
  calls.mmap = faulting_mmap;
  return calls;
}
// One table serves all the tests: its functions read the global at each call, so setting a fault
// takes effect at once, even for a file already open.
const SystemCalls kFaulting = faulting_calls();

class FaultTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    faults = Faults{};
    TempDirTest::SetUp();
  }
  void TearDown() override {
    // Clears what a test that stopped at a failed assertion left set, before the base class
    // removes the directory.
    faults = Faults{};
    TempDirTest::TearDown();
  }
};

// Which way a replacement went.
enum class Way { kSpare, kUnnamed, kNamed, kNone };  // kNone: not even the spare opened

// The last way a replacement tried, by what the table saw.
Way way_taken(const Faults& seen) {
  // The checks run from the last way back to the first, because one replacement can leave several
  // counters above zero. An unnamed file that cannot be linked counts as unnamed first and then as
  // named, and the answer must be kNamed.
  if (seen.named_temporaries > 0) return Way::kNamed;
  if (seen.unnamed_files > 0) return Way::kUnnamed;
  return seen.spares_opened > 0 ? Way::kSpare : Way::kNone;
}

struct ReplaceCase {
  const char* what;
  bool exists;  // the file is there before ("old")
  // Copied over the global before the call, which also sets the counters back to zero.
  Faults faults;
  bool replaced;
  Way way;
  // Stays false where the exchange was tried and refused, since successful exchanges are what is
  // counted.
  bool exchanged;  // the new file took the old one's place by an exchange of names
};

TEST_F(FaultTest, EveryWayOfReplacingAFile) {
  // What flock gives when another holder has the lock and the caller does not wait. Setting it on
  // the directory closes the spare's way, so a case can start from the unnamed file.
  constexpr int kBusy = EWOULDBLOCK;
  // Faults not named in a row stay 0, and those named have to follow the order of the struct's
  // fields. Each row closes ways one after another: busy directory, then no unnamed files, leaves
  // the named file. EOPNOTSUPP and EISDIR mean that unnamed files are not available and lead on to
  // the next way, while EIO ends the replacement.
  const ReplaceCase cases[] = {
      {"the spare, exchanged", true, {}, true, Way::kSpare, true},
      {"the spare of a new file, renamed", false, {}, true, Way::kSpare, false},
      {"directory locked elsewhere: an unnamed file",
       true,
       {.lock_directory = kBusy},
       true,
       Way::kUnnamed,
       true},
      {"no exchange of names: the spare's way closed, an unnamed file renamed over the file",
       true,
       {.exchange = EINVAL},
       true,
       Way::kUnnamed,
       false},
      {"no renameat2 at all (ENOSYS)", true, {.exchange = ENOSYS}, true, Way::kUnnamed, false},
      {"no unnamed files: a named file, exchanged",
       true,
       {.lock_directory = kBusy, .unnamed_open = EOPNOTSUPP},
       true,
       Way::kNamed,
       true},
      {"no unnamed files, new file: a named file, renamed",
       false,
       {.lock_directory = kBusy, .unnamed_open = EOPNOTSUPP},
       true,
       Way::kNamed,
       false},
      {"no unnamed files and no exchange: a named file renamed over the file",
       true,
       {.lock_directory = kBusy, .unnamed_open = EISDIR, .exchange = EINVAL},
       true,
       Way::kNamed,
       false},
      {"an unnamed file that cannot be linked (no /proc): a named file",
       true,
       {.lock_directory = kBusy, .link_by_descriptor = ENOENT, .link_through_proc = ENOENT},
       true,
       Way::kNamed,
       true},
      {"the link name taken by a writer at work: a named file",
       true,
       {.lock_directory = kBusy, .link_by_descriptor = EEXIST},
       true,
       Way::kNamed,
       true},
      {"linked through /proc",
       true,
       {.lock_directory = kBusy, .link_by_descriptor = EPERM},
       true,
       Way::kUnnamed,
       true},
      {"disk full writing the spare", true, {.write = ENOSPC}, false, Way::kSpare, false},
      {"disk full writing an unnamed file",
       true,
       {.lock_directory = kBusy, .write = ENOSPC},
       false,
       Way::kUnnamed,
       false},
      {"disk full writing a named file",
       true,
       {.lock_directory = kBusy, .unnamed_open = EOPNOTSUPP, .write = ENOSPC},
       false,
       Way::kNamed,
       false},
      {"an error opening the unnamed file (EIO) is a failure",
       true,
       {.lock_directory = kBusy, .unnamed_open = EIO},
       false,
       Way::kNone,
       false},
      {"the spare's close fails (EIO)", true, {.close_written = EIO}, false, Way::kSpare, false},
      {"a named file's close fails (EIO)",
       true,
       {.lock_directory = kBusy, .unnamed_open = EOPNOTSUPP, .close_written = EIO},
       false,
       Way::kNamed,
       false},
      {"no exchange and the rename crosses devices (EXDEV)",
       true,
       {.lock_directory = kBusy, .exchange = EXDEV, .rename = EXDEV},
       false,
       Way::kUnnamed,
       false},
      {"a named file whose rename crosses devices",
       false,
       {.lock_directory = kBusy, .unnamed_open = EOPNOTSUPP, .rename = EXDEV},
       false,
       Way::kNamed,
       false},
      {"the spare's exchange fails with EIO", true, {.exchange = EIO}, false, Way::kSpare, false},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from an empty directory, since a spare left by the one before would change
    // both the way taken and the names found.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    if (c.exists) put("state", "old");
    // Set after the old file is in place, so the faults meet the replacement alone.
    faults = c.faults;
    const bool replaced = replace_file(path("state").c_str(), "new", 3, nullptr, kFaulting);
    // The counters live in the same struct as the faults, so they are saved before the reset wipes
    // them.
    const Faults seen = faults;
    faults = Faults{};
    EXPECT_EQ(replaced, c.replaced);
    // Whether a spare remains is read from the disk and not laid down by the table; the list of
    // names below allows for it either way.
    const bool spare = fs::exists(path(".state.keldrun-spare"));
    EXPECT_EQ(way_taken(seen), c.way);
    EXPECT_EQ(seen.exchanges > 0, c.exchanged);
    if (c.replaced) {
      EXPECT_EQ(contents("state"), "new");
    } else if (c.exists) {
      // A failed replacement must leave the old bytes whole, whichever step failed.
      EXPECT_EQ(contents("state"), "old");
    } else {
      // Where there was no file before, a failure must not leave an empty or partial one under its
      // name.
      EXPECT_FALSE(fs::exists(path("state")));
    }
    // Nothing is left beside the file but its spare: no link name, no named temporary file.
    std::vector<std::string> expected;
    // Put in first because the lists are compared element by element, and a name starting with "."
    // sorts before "state".
    if (spare) expected.push_back(".state.keldrun-spare");
    if (c.exists || c.replaced) expected.push_back("state");
    EXPECT_EQ(names(), expected);
  }
}

// A killed run's link name is removed before the next link (its lock is gone); one whose
// writer still holds its lock is left, and the run writes a named file instead.
TEST_F(FaultTest, AStaleLinkNameIsRemovedAndALiveOneLeftAlone) {
  put("state", "old");
  put(".state.keldrun-new", "killed");
  // Keeps the run off the spare, so that it has to go by the link name this test is about.
  faults.lock_directory = EWOULDBLOCK;
  EXPECT_TRUE(replace_file(path("state").c_str(), "new", 3, nullptr, kFaulting));
  // Zero shows that the old link name was cleared and reused; had it stood in the way, the run
  // would have turned to a named file.
  EXPECT_EQ(faults.named_temporaries, 0);
  EXPECT_EQ(contents("state"), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"state"});

  put(".state.keldrun-new", "at work");
  // flock belongs to the opened file and not to the process, so a lock held through this
  // descriptor keeps out a second opening made by the same test.
  int live = open(path(".state.keldrun-new").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  EXPECT_TRUE(replace_file(path("state").c_str(), "newer", 5, nullptr, kFaulting));
  // Closing releases the lock, so it has to wait until the replacement has run.
  close(live);
  // The counter was not reset between the two replacements; the first added nothing, so the one is
  // from the second.
  EXPECT_EQ(faults.named_temporaries, 1);
  EXPECT_EQ(contents("state"), "newer");
  // The live writer's file keeps its name and its bytes.
  EXPECT_EQ(contents(".state.keldrun-new"), "at work");
}

struct StagedCase {
  const char* what;
  Faults faults;
  const char* error;  // what the failure says after "PATH: ", or "" for success
  // Judged by the mkostemp counter, so it is true for a named file even when a later step fails.
  bool named;         // written under a named temporary file
};

TEST_F(FaultTest, EveryWayOfAToolsFileWrittenInOneStep) {
  // A fault in creating, writing, syncing or renaming ends the run with its own message, while a
  // missing /proc or missing support for unnamed files leads to a named file and still succeeds.
  // When both ways of linking are refused there is no such second attempt, and the reported text
  // is that of ENOSYS, not of the ENOENT the table sets.
  const StagedCase cases[] = {
      {"an unnamed file, linked and renamed", {}, "", false},
      {"no /proc: a named file", {.proc_access = ENOENT}, "", true},
      {"no unnamed files: a named file", {.unnamed_open = EOPNOTSUPP}, "", true},
      {"an unnamed file linked through /proc", {.link_by_descriptor = EPERM}, "", false},
      {"an error creating the unnamed file",
       {.unnamed_open = EIO},
       "cannot create a temporary file: Input/output error",
       false},
      {"disk full", {.write = ENOSPC}, "cannot write: No space left on device", false},
      {"disk full in a named file",
       {.unnamed_open = EOPNOTSUPP, .write = ENOSPC},
       "cannot write: No space left on device",
       true},
      {"the sync fails", {.fsync = EIO}, "cannot sync: Input/output error", false},
      {"a named file's close fails",
       {.unnamed_open = EOPNOTSUPP, .close_written = EIO},
       "cannot close: Input/output error",
       true},
      {"the unnamed file cannot be linked",
       {.link_by_descriptor = ENOENT, .link_through_proc = ENOENT},
       "cannot link into place: Function not implemented",
       false},
      {"the rename crosses devices",
       {.rename = EXDEV},
       "cannot rename into place: Invalid cross-device link",
       false},
      {"a named file's rename crosses devices",
       {.unnamed_open = EOPNOTSUPP, .rename = EXDEV},
       "cannot rename into place: Invalid cross-device link",
       true},
  };
  for (const StagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    put("out.dat", "old");
    faults = c.faults;
    std::string error;
    bool ok;
    std::string reported;
    {
      // The inner block ends the file's life before the directory is listed, so whatever its
      // destructor clears away is gone by then. The faults are still set while it runs.
      StagedFile file(kFaulting);
      // The chain stops at the first step that fails, so the error text is that step's and no
      // later call overwrites it.
      ok = file.open(dir_, "out.dat", error) && file.write("new bytes", 9, error) &&
           file.commit(error);
    }
    const Faults seen = faults;
    faults = Faults{};
    // Checked for failures as well, which shows that the fault was met on the way the row
    // describes.
    EXPECT_EQ(seen.named_temporaries > 0, c.named);
    if (c.error[0] == '\0') {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(contents("out.dat"), "new bytes");
    } else {
      EXPECT_FALSE(ok);
      // The report names the target, or the named temporary file it was writing.
      const std::size_t colon = error.find(": ");
      // Without the separator, substr below would take the whole text as the name, so the test
      // stops here.
      ASSERT_NE(colon, std::string::npos) << error;
      const std::string named = error.substr(0, colon);
      // The ending of a temporary name is chosen at run time, so the part before it is all that
      // can be compared.
      EXPECT_TRUE(named == path("out.dat") || named.rfind(path(".out.dat.tmp-"), 0) == 0) << error;
      EXPECT_EQ(error.substr(colon + 2), c.error);
      EXPECT_EQ(contents("out.dat"), "old");
    }
    // Holds for success and failure alike: neither a temporary file nor a link name may stay
    // behind.
    EXPECT_EQ(names(), std::vector<std::string>{"out.dat"});
  }
}

// A failed read is told as one; a mapping refused leaves a large file read in windows.
TEST_F(FaultTest, AFailedReadAndARefusedMapping) {
  std::string lines;
  // The numbers make the lines differ, so bytes read from a wrong offset would not match.
  for (int n = 0; lines.size() < 200000; ++n) lines += "line " + std::to_string(n) + "\n";
  put("big.dat", lines);
  // Declared before the files that use it, so it is destroyed after them.
  auto buffers = std::make_unique<BufferPool>();
  const HeldDirectory none;
  {
    File file;
    ASSERT_TRUE(file.open_read(path("big.dat").c_str(), FileMode::kBinary, FileReads::kSearches,
                               none, *buffers, kFaulting));
    // Set once the file is open, so it is the read that fails and not the opening.
    faults.pread = EIO;
    char bytes[16];
    EXPECT_EQ(file.read(bytes, sizeof bytes), -1);
    char line[32];
    // gets has no error value of its own: a failed read gives the same null as the end of the
    // file, whereas read tells the two apart by its -1.
    EXPECT_EQ(file.gets(line, sizeof line), nullptr);
    faults.pread = 0;
  }
  // Opens the file afresh, so nothing the failed reads left in the first object can affect the
  // second part.
  File file;
  ASSERT_TRUE(file.open_read(path("big.dat").c_str(), FileMode::kBinary, FileReads::kSearches, none,
                             *buffers, kFaulting));
  faults.mmap = ENOMEM;
  // Reads far apart, enough of them that the file would be mapped.
  for (int round = 0; round < 3; ++round) {
    // The offsets run 0, 20000, 40000 and on to the end, and each round jumps back to 0, so no
    // read follows on from the last. The bound keeps all eight bytes inside the file.
    for (int32_t at = 0; at + 8 <= static_cast<int32_t>(lines.size()); at += 20000) {
      ASSERT_TRUE(file.seek(at));
      char bytes[8];
      ASSERT_EQ(file.read(bytes, sizeof bytes), 8);
      // Compared with the text in memory, so a window loaded for the wrong place would be noticed.
      EXPECT_EQ(std::string(bytes, 8), lines.substr(static_cast<size_t>(at), 8));
    }
  }
  // Shows that the refusal was met and the reads above were served without a mapping.
  EXPECT_FALSE(file.is_mapped());
  faults.mmap = 0;
}

// The door's paths open as written or in another case, through the same table.
TEST_F(FaultTest, ANameInAnotherCaseIsFoundAndAMissingFileIsNot) {
  put("CASE.TXT", "x");
  // The name on disk is in upper case, so on a file system that tells case apart the path as
  // written finds nothing and the search for another spelling has to succeed.
  EXPECT_TRUE(file_exists(path("case.txt").c_str(), kFaulting));
  // The same search must come back empty-handed when no spelling of the name is there.
  EXPECT_FALSE(file_exists(path("none.txt").c_str(), kFaulting));
}

}  // namespace
}  // namespace keldrun::platform
