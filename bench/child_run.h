/* Starting a program the way the benchmark measures it: in a directory of its own, standard
 * input from a file, standard output and error on /dev/null. */

#ifndef DOCKWARD_BENCH_CHILD_RUN_H
#define DOCKWARD_BENCH_CHILD_RUN_H

#include <sys/types.h>

/* The child's pid; ends the benchmark with status 2 when it can't fork. argv[0] is the
 * program's path; a child that can't be set up or started exits with 127. */
pid_t StartChildRun(const char* directory, const char* input, char** argv);

#endif
