// SPDX-License-Identifier: MIT
/* The floor of the benchmark: the least a program started once per typed line can cost
   when it prints a given answer. Built static like the door, once for each look-up kind,
   with that kind's answer compiled in (the door's own output bytes, captured once): it
   writes them in one call and exits with the door's status. ANSWER names a file holding
   the bytes as a C initializer list ending in a 0 that is not written. */
#include <unistd.h>

static const unsigned char answer[] = {
#include ANSWER
};

int main(void) {
  size_t left = sizeof answer - 1;
  const unsigned char* at = answer;
  while (left > 0) {
    ssize_t put = write(1, at, left);
    if (put <= 0) break;
    at += put;
    left -= (size_t)put;
  }
  return 1;
}
