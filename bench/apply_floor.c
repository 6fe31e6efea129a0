/* The floor for dockward-ports apply: a C program that makes the data file calls of an apply
 * run and nothing else. It reads its standard input to the end, as apply reads the lines it
 * is given, then opens cxdata.dat and makes the calls that CALLS-FILE lists, in order, one a
 * line, offsets counted from 0:
 *
 *   r SIZE OFFSET    a positioned read of SIZE bytes
 *   w OFFSET HEX     a positioned write of the bytes HEX spells, two digits a byte
 *   f                the flush to the medium
 *
 *   bench_apply_floor CALLS-FILE < INPUT
 */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMostCalls = 65536, kWidestCall = 255, kInputBlock = 65536 };

struct Call {
  char kind;
  size_t size;
  off_t offset;
  unsigned char bytes[kWidestCall];
};

static struct Call calls[kMostCalls];

static void ParseBytes(const char* hex, struct Call* call) {
  call->size = strlen(hex) / 2;
  for (size_t i = 0; i < call->size && i < kWidestCall; ++i) {
    unsigned int byte = 0;
    sscanf(hex + 2 * i, "%2x", &byte);
    call->bytes[i] = (unsigned char)byte;
  }
}

static size_t ReadCalls(const char* name) {
  FILE* file = fopen(name, "r");
  if (file == NULL) {
    perror(name);
    exit(2);
  }
  char line[2 * kWidestCall + 64];
  size_t count = 0;
  while (fgets(line, sizeof line, file) != NULL && count < kMostCalls) {
    struct Call* call = &calls[count];
    unsigned long size = 0;
    long long offset = 0;
    char hex[2 * kWidestCall + 1];
    call->kind = line[0];
    if (line[0] == 'r' && sscanf(line, "r %lu %lld", &size, &offset) == 2 && size <= kWidestCall) {
      call->size = size;
    } else if (line[0] == 'w' && sscanf(line, "w %lld %510s", &offset, hex) == 2) {
      ParseBytes(hex, call);
    } else if (line[0] != 'f') {
      fprintf(stderr, "%s: not a call: %s", name, line);
      exit(2);
    }
    call->offset = (off_t)offset;
    ++count;
  }
  fclose(file);
  return count;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bench_apply_floor CALLS-FILE < INPUT\n");
    return 2;
  }
  const size_t count = ReadCalls(argv[1]);
  static char input[kInputBlock];
  while (read(STDIN_FILENO, input, sizeof input) > 0) {
  }
  const int file = open("cxdata.dat", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    perror("cxdata.dat");
    return 1;
  }
  unsigned char bytes[kWidestCall];
  for (size_t i = 0; i < count; ++i) {
    const struct Call* call = &calls[i];
    ssize_t done = 0;
    if (call->kind == 'r') {
      done = pread(file, bytes, call->size, call->offset);
    } else if (call->kind == 'w') {
      done = pwrite(file, call->bytes, call->size, call->offset);
    } else {
      done = fdatasync(file);
    }
    if (done < 0) {
      perror("cxdata.dat");
      return 1;
    }
  }
  close(file);
  return 0;
}
