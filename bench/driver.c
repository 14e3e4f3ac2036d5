// SPDX-License-Identifier: MIT
/* The benchmark's process driver: starts the door (and the floor program) as whole processes
   the way a host does, one after the other, and reports the median wall time of each.

   driver time RUNS WARMUP STATE_FILE STATE_BYTES CHECK_OUT FLOOR -- PROGRAM ARGV0 [ARGS...]
     Before every run of the door the 98 state bytes from the file STATE_BYTES are written to
     STATE_FILE, outside the timed span. The timed span is spawn to reap of one process, whose
     standard output goes to /dev/null. Door and floor runs alternate, so that both see the
     same machine. One untimed door run first writes its output to CHECK_OUT.
     Prints one line: door median, floor median (microseconds), door p10 and p90, floor p10
     and p90, the door's exit status, the largest ru_maxrss of the door and of the floor (KiB),
     and the median page faults (ru_minflt) of a door run and of a floor run.

   driver hwm STATE_FILE STATE_BYTES -- PROGRAM ARGV0 [ARGS...]
     Runs the program once under ptrace (stopping only at its exec and its exit, so it runs
     at full speed) and prints its own peak resident set (VmHWM, KiB) as seen at its exit,
     its exit status, its wall time in seconds, and the largest ru_maxrss among the processes
     it started, if any (KiB). Unlike ru_maxrss of the program itself, VmHWM does not include
     the pages of the process that started it. STATE_FILE "-" writes no state. Standard
     output goes to /dev/null. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static void die(const char* what) {
  perror(what);
  exit(3);
}

static unsigned char state_bytes[4096];
static size_t state_size;

static void load_state_bytes(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) die(path);
  ssize_t got = read(fd, state_bytes, sizeof state_bytes);
  if (got < 0) die(path);
  state_size = (size_t)got;
  close(fd);
}

/* Rewrites the state file in place, as the door itself leaves it: a truncation would make
   the file system free and allocate a block, and the door's run would pay for its
   write-back. */
static void store_state(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT, 0644);
  if (fd < 0) die(path);
  if (pwrite(fd, state_bytes, state_size, 0) != (ssize_t)state_size) die(path);
  if (ftruncate(fd, (off_t)state_size) != 0) die(path);
  close(fd);
}

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Runs `program` with `argv`, standard output to `out_path`; returns the wall time in ns and
   fills the exit status and ru_maxrss. */
static long run_minflt; /* page faults (minor) of the last run_once */

static long long run_once(const char* program, char** argv, const char* out_path, int* status,
                          long* maxrss) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  long long start = now_ns();
  int rc = posix_spawn(&pid, program, &actions, NULL, argv, environ);
  if (rc != 0) {
    errno = rc;
    die(program);
  }
  int st = 0;
  struct rusage usage;
  if (wait4(pid, &st, 0, &usage) < 0) die("wait4");
  long long took = now_ns() - start;
  posix_spawn_file_actions_destroy(&actions);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  *maxrss = usage.ru_maxrss;
  run_minflt = usage.ru_minflt;
  return took;
}

static int compare_ll(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

static double percentile_us(long long* values, int n, int percent) {
  qsort(values, (size_t)n, sizeof *values, compare_ll);
  if (percent == 50) {
    long long mid = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return (double)mid / 1000.0;
  }
  int index = (int)((long long)(n - 1) * percent / 100);
  return (double)values[index] / 1000.0;
}

static int time_command(int argc, char** argv) {
  if (argc < 10 || strcmp(argv[8], "--") != 0) {
    fprintf(stderr,
            "usage: driver time RUNS WARMUP STATE_FILE STATE_BYTES CHECK_OUT FLOOR -- "
            "PROGRAM ARGV0 [ARGS...]\n");
    return 2;
  }
  int runs = atoi(argv[2]);
  int warmup = atoi(argv[3]);
  const char* state_file = argv[4];
  const char* check_out = argv[6];
  const char* floor_program = argv[7];
  const char* program = argv[9];
  char** door_argv = argv + 10;
  char* floor_argv[] = {(char*)floor_program, NULL};
  if (runs < 1 || door_argv[0] == NULL) return 2;
  load_state_bytes(argv[5]);

  int status = 0, floor_status = 0;
  long rss = 0, door_rss = 0, floor_rss = 0;
  store_state(state_file);
  run_once(program, door_argv, check_out, &status, &rss);
  int door_status = status;
  for (int i = 0; i < warmup; ++i) {
    store_state(state_file);
    run_once(program, door_argv, "/dev/null", &status, &rss);
    run_once(floor_program, floor_argv, "/dev/null", &floor_status, &rss);
  }
  long long* door_ns = calloc((size_t)runs, sizeof *door_ns);
  long long* floor_ns = calloc((size_t)runs, sizeof *floor_ns);
  long long* door_faults = calloc((size_t)runs, sizeof *door_faults);
  long long* floor_faults = calloc((size_t)runs, sizeof *floor_faults);
  if (door_ns == NULL || floor_ns == NULL || door_faults == NULL || floor_faults == NULL) {
    die("calloc");
  }
  for (int i = 0; i < runs; ++i) {
    store_state(state_file);
    door_ns[i] = run_once(program, door_argv, "/dev/null", &status, &rss);
    door_faults[i] = run_minflt;
    if (status != door_status) {
      fprintf(stderr, "door exit status changed from %d to %d\n", door_status, status);
      return 3;
    }
    if (rss > door_rss) door_rss = rss;
    floor_ns[i] = run_once(floor_program, floor_argv, "/dev/null", &floor_status, &rss);
    floor_faults[i] = run_minflt;
    if (rss > floor_rss) floor_rss = rss;
  }
  double door_p50 = percentile_us(door_ns, runs, 50);
  double door_p10 = percentile_us(door_ns, runs, 10);
  double door_p90 = percentile_us(door_ns, runs, 90);
  double floor_p50 = percentile_us(floor_ns, runs, 50);
  double floor_p10 = percentile_us(floor_ns, runs, 10);
  double floor_p90 = percentile_us(floor_ns, runs, 90);
  qsort(door_faults, (size_t)runs, sizeof *door_faults, compare_ll);
  qsort(floor_faults, (size_t)runs, sizeof *floor_faults, compare_ll);
  printf("%.1f %.1f %.1f %.1f %.1f %.1f %d %ld %ld %lld %lld\n", door_p50, floor_p50, door_p10,
         door_p90, floor_p10, floor_p90, door_status, door_rss, floor_rss, door_faults[runs / 2],
         floor_faults[runs / 2]);
  return 0;
}

/* VmHWM of a stopped process, in KiB; -1 when it cannot be read. */
static long read_hwm(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (f == NULL) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  }
  fclose(f);
  return kib;
}

static int hwm_command(int argc, char** argv) {
  if (argc < 7 || strcmp(argv[4], "--") != 0) {
    fprintf(stderr, "usage: driver hwm STATE_FILE STATE_BYTES -- PROGRAM ARGV0 [ARGS...]\n");
    return 2;
  }
  const char* program = argv[5];
  char** child_argv = argv + 6;
  if (strcmp(argv[2], "-") != 0) {
    load_state_bytes(argv[3]);
    store_state(argv[2]);
  }
  long long start = now_ns();
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) _exit(126);
    execv(program, child_argv);
    _exit(127);
  }
  int st;
  if (waitpid(pid, &st, 0) < 0 || !WIFSTOPPED(st)) die("waitpid");
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, pid, NULL, NULL);
  long hwm = -1;
  for (;;) {
    if (waitpid(pid, &st, 0) < 0) die("waitpid");
    if (WIFEXITED(st) || WIFSIGNALED(st)) break;
    if (WIFSTOPPED(st) && (st >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      hwm = read_hwm(pid);
      ptrace(PTRACE_CONT, pid, NULL, NULL);
      continue;
    }
    int signal_to_pass = WIFSTOPPED(st) && WSTOPSIG(st) != SIGTRAP ? WSTOPSIG(st) : 0;
    ptrace(PTRACE_CONT, pid, NULL, (void*)(long)signal_to_pass);
  }
  double seconds = (double)(now_ns() - start) / 1e9;
  struct rusage children;
  getrusage(RUSAGE_CHILDREN, &children);
  printf("%ld %d %.3f %ld\n", hwm, WIFEXITED(st) ? WEXITSTATUS(st) : -1, seconds,
         children.ru_maxrss);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "time") == 0) return time_command(argc, argv);
  if (argc >= 2 && strcmp(argv[1], "hwm") == 0) return hwm_command(argc, argv);
  fprintf(stderr, "usage: driver time ... | driver hwm ... (see the comment in driver.c)\n");
  return 2;
}
