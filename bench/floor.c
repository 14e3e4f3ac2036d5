/* The floor of the benchmark: the least a program started once per typed line can cost.
   Built static like the door; prints one line and exits. */
#include <stdio.h>

int main(void) {
  puts("floor");
  return 1;
}
