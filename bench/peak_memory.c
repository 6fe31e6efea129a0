/* Measures the benchmark's memory figure: runs one program in a directory with standard input
 * from a file and standard output and error on /dev/null, and prints the largest resident size
 * it reached, in KiB, as the kernel counts it for the finished child.
 *
 *   bench_peak_memory DIRECTORY INPUT PROGRAM [ARGUMENT...]
 */

#include "child_run.h"

#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: bench_peak_memory DIRECTORY INPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = StartChildRun(argv[1], argv[2], &argv[3]);
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s did not end with status 0\n", argv[3]);
    return 2;
  }
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}
