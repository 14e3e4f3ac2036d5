// SPDX-License-Identifier: MIT
/* Unit costs of the system work a door run does, measured on this machine so that the
   benchmark can say where the door's time beyond the floor goes.

   costs STATE_DIR SMALL_FILE ROUNDS
     Prints lines "name<TAB>microseconds<TAB>what", each the median of ROUNDS tries:
       page_fault       first touch of a page of zeroed memory (bss, stack, buffers)
       small_file       open, fstat, pread and close of SMALL_FILE (a host or state file)
       read_call        one pread of 4096 bytes from SMALL_FILE's page cache
       plain_call       one system call that does nothing (getppid)
       state_replace    the door's replacement of a 98-byte state file in STATE_DIR, every
                        step relative to the directory opened once: fstatat, flock of the
                        directory, open of the file's spare, fstat, pwrite, close, exchange
                        of the spare with the file (renameat2 RENAME_EXCHANGE), unlock, close
       state_unnamed    the way before it: fstatat, O_TMPFILE open, pwrite, linkat of the
                        descriptor (AT_EMPTY_PATH) under a temporary name, exchange with the
                        old file, unlink of the old, two closes
       state_unlink     the unlink of the old file alone, within state_unnamed
       state_by_paths   the same steps by full paths, the new file linked through
                        /proc/self/fd (how the door did it before)
       state_rename     the same by paths with a rename over the old file instead of the
                        exchange and unlink (ext4 then writes the new file's data back at once)
     Before each state try the state file is rewritten in place and left for 300 µs, as the
     benchmark driver does between door runs. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int compare_ll(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

static double median_us(long long* v, int n) {
  qsort(v, (size_t)n, sizeof *v, compare_ll);
  return (double)v[n / 2] / 1000.0;
}

static char state_path[1024], swap_path[1024];
static const char* state_dir;
static unsigned char state_bytes[98];

static void rewrite_state_in_place(void) {
  int fd = open(state_path, O_WRONLY | O_CREAT, 0600);
  if (fd < 0 || pwrite(fd, state_bytes, sizeof state_bytes, 0) != (ssize_t)sizeof state_bytes ||
      ftruncate(fd, sizeof state_bytes) != 0) {
    perror(state_path);
    exit(1);
  }
  close(fd);
  usleep(300);
}

/* One replacement as the door makes it, through the file's spare; returns its ns. */
static long long replace_state_through_spare(void) {
  long long start = now_ns();
  int dir_fd = open(state_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info;
  if (dir_fd < 0) {
    perror(state_dir);
    exit(1);
  }
  fstatat(dir_fd, "COSTS", &info, 0);
  flock(dir_fd, LOCK_EX);
  int fd = openat(dir_fd, ".COSTS.keldrun-spare",
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    perror("spare");
    exit(1);
  }
  fstat(fd, &info);
  if (pwrite(fd, state_bytes, sizeof state_bytes, 0) != (ssize_t)sizeof state_bytes) exit(1);
  close(fd);
  renameat2(dir_fd, ".COSTS.keldrun-spare", dir_fd, "COSTS", RENAME_EXCHANGE);
  flock(dir_fd, LOCK_UN);
  close(dir_fd);
  return now_ns() - start;
}

/* One replacement through a new unnamed file, as the door made it before; returns its ns and
   puts the unlink's ns in *unlink_ns. */
static long long replace_state_at(long long* unlink_ns) {
  long long start = now_ns();
  int dir_fd = open(state_dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat info;
  if (dir_fd < 0) {
    perror(state_dir);
    exit(1);
  }
  fstatat(dir_fd, "COSTS", &info, 0);
  int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    perror("O_TMPFILE");
    exit(1);
  }
  if (pwrite(fd, state_bytes, sizeof state_bytes, 0) != (ssize_t)sizeof state_bytes) exit(1);
  if (linkat(fd, "", dir_fd, ".COSTS.keldrun-new", AT_EMPTY_PATH) != 0) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, dir_fd, ".COSTS.keldrun-new", AT_SYMLINK_FOLLOW) != 0) {
      perror("linkat");
      exit(1);
    }
  }
  renameat2(dir_fd, ".COSTS.keldrun-new", dir_fd, "COSTS", RENAME_EXCHANGE);
  long long before_unlink = now_ns();
  unlinkat(dir_fd, ".COSTS.keldrun-new", 0);
  *unlink_ns = now_ns() - before_unlink;
  close(fd);
  close(dir_fd);
  return now_ns() - start;
}

/* One replacement by paths; returns its ns and puts the unlink's ns in *unlink_ns. */
static long long replace_state(int exchange, long long* unlink_ns) {
  long long start = now_ns();
  struct stat info;
  stat(state_path, &info);
  int fd = open(state_dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    perror("O_TMPFILE");
    exit(1);
  }
  if (pwrite(fd, state_bytes, sizeof state_bytes, 0) != (ssize_t)sizeof state_bytes) exit(1);
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, swap_path, AT_SYMLINK_FOLLOW) != 0) {
    perror("linkat");
    exit(1);
  }
  long long before_unlink = 0, after_unlink = 0;
  if (exchange) {
    renameat2(AT_FDCWD, swap_path, AT_FDCWD, state_path, RENAME_EXCHANGE);
    before_unlink = now_ns();
    unlink(swap_path);
    after_unlink = now_ns();
  } else {
    rename(swap_path, state_path);
  }
  close(fd);
  *unlink_ns = after_unlink - before_unlink;
  return now_ns() - start;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: costs STATE_DIR SMALL_FILE ROUNDS\n");
    return 2;
  }
  state_dir = argv[1];
  const char* small = argv[2];
  int rounds = atoi(argv[3]);
  if (rounds < 3) rounds = 3;
  snprintf(state_path, sizeof state_path, "%s/COSTS", state_dir);
  snprintf(swap_path, sizeof swap_path, "%s/.COSTS.keldrun-new", state_dir);
  long long* v = calloc((size_t)rounds, sizeof *v);
  long long* w = calloc((size_t)rounds, sizeof *w);
  if (v == NULL || w == NULL) return 3;

  /* Page faults: 64 fresh pages a try. */
  for (int r = 0; r < rounds; ++r) {
    size_t size = 64 * 4096;
    unsigned char* m = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return 3;
    long long start = now_ns();
    for (size_t at = 0; at < size; at += 4096) ((volatile unsigned char*)m)[at] = 1;
    v[r] = (now_ns() - start) / 64;
    munmap(m, size);
  }
  printf("page_fault\t%.2f\tfirst touch of a page of zeroed memory\n", median_us(v, rounds));

  char buffer[16384];
  for (int r = 0; r < rounds; ++r) {
    long long start = now_ns();
    int fd = open(small, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || pread(fd, buffer, sizeof buffer, 0) < 0) return 3;
    close(fd);
    v[r] = now_ns() - start;
  }
  printf("small_file\t%.2f\topen, fstat, pread, close of a small file\n", median_us(v, rounds));

  int fd = open(small, O_RDONLY);
  for (int r = 0; r < rounds; ++r) {
    long long start = now_ns();
    if (pread(fd, buffer, 4096, 0) < 0) return 3;
    v[r] = now_ns() - start;
  }
  close(fd);
  printf("read_call\t%.2f\tone pread of 4096 cached bytes\n", median_us(v, rounds));

  for (int r = 0; r < rounds; ++r) {
    long long start = now_ns();
    syscall(SYS_getppid);
    v[r] = now_ns() - start;
  }
  printf("plain_call\t%.2f\tone system call that does nothing\n", median_us(v, rounds));

  for (int r = 0; r < rounds; ++r) {
    state_bytes[0] = (unsigned char)r;
    rewrite_state_in_place();
    v[r] = replace_state_through_spare();
  }
  printf("state_replace\t%.2f\tthe door's state file replacement, through its spare\n",
         median_us(v, rounds));
  for (int r = 0; r < rounds; ++r) {
    state_bytes[0] = (unsigned char)r;
    rewrite_state_in_place();
    v[r] = replace_state_at(&w[r]);
  }
  printf("state_unnamed\t%.2f\tthrough a new unnamed file, relative to its directory\n",
         median_us(v, rounds));
  printf("state_unlink\t%.2f\tthe unlink of the old state file alone\n", median_us(w, rounds));
  for (int r = 0; r < rounds; ++r) {
    state_bytes[0] = (unsigned char)r;
    rewrite_state_in_place();
    v[r] = replace_state(1, &w[r]);
  }
  printf("state_by_paths\t%.2f\tthe same by full paths, linked through /proc/self/fd\n",
         median_us(v, rounds));
  for (int r = 0; r < rounds; ++r) {
    state_bytes[0] = (unsigned char)r;
    rewrite_state_in_place();
    v[r] = replace_state(0, &w[r]);
  }
  printf("state_rename\t%.2f\tthe same with a rename over the old file\n", median_us(v, rounds));
  unlink(state_path);
  char spare[1100];
  snprintf(spare, sizeof spare, "%s/.COSTS.keldrun-spare", state_dir);
  unlink(spare);
  return 0;
}
