/*
 * The child sets itself up between fork and execv; the parent returns without waiting.
 */
#include "child_run.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void Redirect(const char* name, int flags, int fd) {
  const int opened = open(name, flags);
  if (opened < 0 || dup2(opened, fd) < 0) {
    perror(name);
    /* _exit leaves stdio buffers copied from the parent unflushed. */
    _exit(127);
  }
  close(opened);
}

pid_t StartChildRun(const char* directory, const char* input, char** argv) {
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    exit(2);
  }
  if (child == 0) {
    /* Comes first, so relative input and program paths resolve inside directory. */
    if (chdir(directory) != 0) {
      perror(directory);
      _exit(127);
    }
    Redirect(input, O_RDONLY, STDIN_FILENO);
    Redirect("/dev/null", O_WRONLY, STDOUT_FILENO);
    Redirect("/dev/null", O_WRONLY, STDERR_FILENO);
    execv(argv[0], argv);
    _exit(127);
  }
  return child;
}
