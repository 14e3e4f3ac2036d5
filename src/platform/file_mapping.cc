// SPDX-License-Identifier: MIT
// A large file mapped into memory whole (see file.h), and the SIGBUS guard its reads run
// under: a page of the file that is gone (the file shrank after it was mapped) raises SIGBUS,
// whose handler returns to the guarded read, which then ends there as a read call ends at the
// end of a shrunk file: with the bytes delivered before it, the file read to its end. Outside
// a guarded read the signal keeps its usual effect.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include "platform/file.h"

namespace keldrun::platform {
namespace {

// The guard of the read under way, for the signal handler; nullptr outside guarded reads. A
// signal handler is handed nothing but the signal's number, so what it needs is process-wide:
// this one variable.
sigjmp_buf* active_read_guard = nullptr;

void on_bus_error(int signal_number) {
  if (active_read_guard != nullptr) siglongjmp(*active_read_guard, 1);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Installs the SIGBUS handler unless it is in place; false when it cannot be installed (the
// file is then read rather than mapped).
bool install_bus_error_handler() {
  struct sigaction current = {};
  if (sigaction(SIGBUS, nullptr, &current) == 0 && current.sa_handler == on_bus_error) return true;
  struct sigaction action = {};
  action.sa_handler = on_bus_error;
  // Not blocked while handled: the guard's return leaves the handler without restoring the
  // signal mask, and a later fault must find the signal deliverable.
  action.sa_flags = SA_NODEFER;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGBUS, &action, nullptr) == 0;
}

}  // namespace

// Maps the whole of the open file read-only in place of its buffer, from now on its one
// window; false (nothing changed) when it cannot be mapped.
bool File::switch_to_mapping() {
  if (!install_bus_error_handler()) return false;
  void* at = calls_->mmap(nullptr, static_cast<size_t>(length_), PROT_READ, MAP_PRIVATE, fd_, 0);
  if (at == MAP_FAILED) return false;
  give_back_buffer();
  buffer_ = static_cast<unsigned char*>(at);
  mapped_ = true;
  buffer_start_ = 0;
  buffer_len_ = length_;
  window_at_ = 0;
  spare_len_ = 0;
  return true;
}

bool File::map_whole(int32_t limit) {
  if (mapped_) return true;
  if (fd_ < 0 || length_ <= 0 || length_ > limit) return false;
  return switch_to_mapping();
}

int32_t File::search_mapped(MappedSearch search, const void* context, int32_t lost) {
  if (!mapped_) return lost;
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    active_read_guard = nullptr;
    return lost;
  }
  active_read_guard = &guard;
  const int32_t result = search(context, buffer_, length_);
  active_read_guard = nullptr;
  return result;
}

// The guarded reads: a lost page ends them, and the rest of the file reads as its end.
long File::read_guarded(void* destination, size_t count, bool to_newline) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    active_read_guard = nullptr;
    pos_ = length_;
    return static_cast<long>(guarded_delivered_);
  }
  guarded_delivered_ = 0;
  active_read_guard = &guard;
  long delivered = read_unguarded(destination, count, to_newline);
  active_read_guard = nullptr;
  return delivered;
}

size_t File::gets_guarded(unsigned char* out, size_t room) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    active_read_guard = nullptr;
    pos_ = length_;
    return guarded_delivered_;
  }
  guarded_delivered_ = 0;
  active_read_guard = &guard;
  size_t stored = gets_unguarded(out, room);
  active_read_guard = nullptr;
  return stored;
}

void File::give_back_buffer() {
  if (pool_ != nullptr) {
    pool_->give_back(buffer_);
  } else {
    delete[] buffer_;
  }
}

void File::release_buffer() {
  if (mapped_) {
    calls_->munmap(buffer_, static_cast<size_t>(length_));
  } else if (buffer_ != nullptr) {
    give_back_buffer();
  }
  mapped_ = false;
  buffer_ = nullptr;
}

}  // namespace keldrun::platform
