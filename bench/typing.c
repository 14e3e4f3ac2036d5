/* SPDX-License-Identifier: MIT */
/* The typing round trip through keldrun-admin host: a caller's connection without a terminal
   (a socket pair on the host's standard input and output, raw mode, as a board's stdio door
   or a telnet line has it), timed from this side.

   typing SAMPLES ADMIN DOOR SESSION CALL OUT.tsv
     keystroke  one key written to its echo read back (W, then DEL and its "\b \b")
     line       the CR that ends a typed call sign to the last byte of the answer and the next
                prompt (the door's run included)
     door       the same look-up as one door run on its own, spawn to reap, its output read
                through a pipe as the host reads it; taken alternately with the line
   Writes one row a measure: name, median, p10, p90 (microseconds), samples. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static void die(const char* what) {
  fprintf(stderr, "typing: %s: %s\n", what, strerror(errno));
  exit(1);
}

static int line_fd;
static char screen[1 << 16];
static size_t shown;

/* Reads from the host until the bytes read since the call end with `tail`. */
static void read_until(const char* tail) {
  size_t n = strlen(tail);
  shown = 0;
  for (;;) {
    if (shown >= n && memcmp(screen + shown - n, tail, n) == 0) return;
    struct pollfd p = {line_fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) {
      fprintf(stderr, "typing: no \"%s\" from the host; it showed: %.*s\n", tail, (int)shown,
              screen);
      exit(1);
    }
    ssize_t got = read(line_fd, screen + shown, sizeof screen - shown);
    if (got <= 0) die("read from the host");
    shown += (size_t)got;
    if (shown == sizeof screen) shown = 0;
  }
}

static void send_bytes(const char* bytes, size_t count) {
  if (write(line_fd, bytes, count) != (ssize_t)count) die("write to the host");
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static void report(FILE* out, const char* name, double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  fprintf(out, "%s\t%.1f\t%.1f\t%.1f\t%d\n", name, v[n / 2], v[n / 10], v[n * 9 / 10], n);
  fprintf(stderr, "typing: %-9s median %8.1f us  p10 %8.1f  p90 %8.1f  (%d)\n", name, v[n / 2],
          v[n / 10], v[n * 9 / 10], n);
}

enum { kLinesPerSession = 40 };

/* Starts a host session on a socket pair and brings it to the call-sign prompt. */
static pid_t start_host(const char* admin, const char* door, const char* session) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) die("socketpair");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pair[0]);
  char* host_argv[] = {(char*)admin, "host", "--door", (char*)door, "--session", (char*)session,
                       "--terminal", "raw",  "--idle", "0",         NULL};
  pid_t host;
  if (posix_spawn(&host, admin, &actions, NULL, host_argv, environ) != 0) die("spawn host");
  posix_spawn_file_actions_destroy(&actions);
  close(pair[1]);
  line_fd = pair[0];
  read_until(": "); /* the main menu's prompt */
  send_bytes("C\r", 2);
  read_until(": "); /* the call-sign prompt */
  return host;
}

static void end_host(pid_t host) {
  close(line_fd);
  waitpid(host, NULL, 0);
}

/* One run of the door on its own, spawn to reap, its output read through a pipe as the host
   reads it; the state the host left is the call-sign prompt, and the look-up stores that state
   again. Microseconds. */
static double door_alone(const char* door, const char* session, const char* call) {
  char* door_argv[] = {(char*)door, (char*)session, "1", "-", "0", (char*)call, NULL};
  static char buffer[65536];
  int relay[2];
  if (pipe(relay) != 0) die("pipe");
  posix_spawn_file_actions_t door_actions;
  posix_spawn_file_actions_init(&door_actions);
  posix_spawn_file_actions_adddup2(&door_actions, relay[1], 1);
  posix_spawn_file_actions_addclose(&door_actions, relay[0]);
  pid_t pid;
  double t0 = now_us();
  if (posix_spawn(&pid, door, &door_actions, NULL, door_argv, environ) != 0) die("spawn door");
  close(relay[1]);
  while (read(relay[0], buffer, sizeof buffer) > 0) {
  }
  waitpid(pid, NULL, 0);
  double took = now_us() - t0;
  close(relay[0]);
  posix_spawn_file_actions_destroy(&door_actions);
  return took;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: typing SAMPLES ADMIN DOOR SESSION CALL OUT.tsv\n");
    return 2;
  }
  int samples = atoi(argv[1]);
  const char *admin = argv[2], *door = argv[3], *session = argv[4], *call = argv[5];
  FILE* out = fopen(argv[6], "w");
  if (samples < 10 || out == NULL) die("arguments");
  signal(SIGPIPE, SIG_IGN);
  double* v = malloc(sizeof(double) * (size_t)samples);
  double* alone = malloc(sizeof(double) * (size_t)samples);
  pid_t host = start_host(admin, door, session);
  for (int i = 0; i < samples; ++i) {
    double t0 = now_us();
    send_bytes("W", 1);
    read_until("W");
    v[i] = now_us() - t0;
    send_bytes("\x7f", 1);
    read_until("\b \b");
  }
  report(out, "keystroke", v, samples);
  for (int i = 0; i < samples; ++i) {
    /* A session holds 50 runs of the door: a new one now and then. */
    if (i > 0 && i % kLinesPerSession == 0) {
      end_host(host);
      host = start_host(admin, door, session);
    }
    send_bytes(call, strlen(call));
    read_until(call);
    double t0 = now_us();
    send_bytes("\r", 1);
    read_until(": "); /* the answer, then the call-sign prompt again */
    v[i] = now_us() - t0;
    /* The door alone, alternating with the line, so that both see the same machine. */
    alone[i] = door_alone(door, session, call);
  }
  report(out, "line", v, samples);
  end_host(host);

  report(out, "door", alone, samples);
  fclose(out);
  return 0;
}
