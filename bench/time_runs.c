/* Times programs for the benchmark. Each command runs in its own directory with standard input
 * from a file and standard output and error on /dev/null; the commands take turns, RUNS times
 * over after a few rounds of warming up, so that a change in the machine's load falls on each
 * of them alike. Prints the median wall time of each command in seconds, one line each, in
 * the order given; a command counts from the fork to the end of its wait.
 *
 *   bench_time_runs RUNS DIRECTORY INPUT PROGRAM [ARGUMENT...] [';' DIRECTORY INPUT ...]
 */

#include "child_run.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMostCommands = 16, kWarmUpRounds = 3 };

struct Command {
  const char* directory;
  const char* input;
  char** argv;
};

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static double TimeOneRun(const struct Command* command) {
  const double start = Now();
  const pid_t child = StartChildRun(command->directory, command->input, command->argv);
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    fprintf(stderr, "%s did not run to its end\n", command->argv[0]);
    exit(2);
  }
  return Now() - start;
}

static int CompareTimes(const void* left, const void* right) {
  const double a = *(const double*)left;
  const double b = *(const double*)right;
  return (a > b) - (a < b);
}

/* Splits the command line at each ';' into commands of a directory, an input and a program
 * with its arguments. */
static int ParseCommands(int argc, char** argv, struct Command* commands) {
  int count = 0;
  int first = 2;
  for (int i = 2; i <= argc; ++i) {
    if (i < argc && strcmp(argv[i], ";") != 0) {
      continue;
    }
    if (i - first < 3 || count == kMostCommands) {
      fprintf(stderr, "usage: bench_time_runs RUNS DIRECTORY INPUT PROGRAM [ARGUMENT...] "
                      "[';' DIRECTORY INPUT PROGRAM ...]\n");
      exit(2);
    }
    argv[i] = NULL; /* argv[argc] is NULL already */
    const struct Command command = {argv[first], argv[first + 1], &argv[first + 2]};
    commands[count++] = command;
    first = i + 1;
  }
  return count;
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? atoi(argv[1]) : 0;
  if (runs < 1) {
    fprintf(stderr, "bench_time_runs: RUNS must be a number of at least 1\n");
    return 2;
  }
  struct Command commands[kMostCommands];
  const int count = ParseCommands(argc, argv, commands);
  double* times = calloc((size_t)count * (size_t)runs, sizeof *times);
  if (times == NULL) {
    perror("calloc");
    return 2;
  }
  for (int round = 0; round < kWarmUpRounds + runs; ++round) {
    for (int c = 0; c < count; ++c) {
      const double time = TimeOneRun(&commands[c]);
      if (round >= kWarmUpRounds) {
        times[c * runs + round - kWarmUpRounds] = time;
      }
    }
  }
  for (int c = 0; c < count; ++c) {
    double* own = &times[c * runs];
    qsort(own, (size_t)runs, sizeof *own, CompareTimes);
    printf("%.9f\n", runs % 2 == 1 ? own[runs / 2] : (own[runs / 2 - 1] + own[runs / 2]) / 2);
  }
  free(times);
  return 0;
}
