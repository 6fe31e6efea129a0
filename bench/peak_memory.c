/* Measures the benchmark's memory figure: runs one program in a directory with standard input
 * from a file and standard output and error on /dev/null, and prints the largest resident size
 * it reached, in KiB, as the kernel counts it for the finished child.
 *
 *   bench_peak_memory DIRECTORY INPUT PROGRAM [ARGUMENT...]
 */

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static void Redirect(const char* name, int flags, int fd) {
  const int opened = open(name, flags);
  if (opened < 0 || dup2(opened, fd) < 0) {
    perror(name);
    _exit(127);
  }
  close(opened);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: bench_peak_memory DIRECTORY INPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    if (chdir(argv[1]) != 0) {
      perror(argv[1]);
      _exit(127);
    }
    Redirect(argv[2], O_RDONLY, STDIN_FILENO);
    Redirect("/dev/null", O_WRONLY, STDOUT_FILENO);
    Redirect("/dev/null", O_WRONLY, STDERR_FILENO);
    execv(argv[3], &argv[3]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s did not end with status 0\n", argv[3]);
    return 2;
  }
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}
