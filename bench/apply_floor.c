/* The floor for dockward-ports apply: a C program that makes the data file calls of an apply
 * run and nothing else. It reads its standard input to the end, as apply reads the lines it
 * is given, then opens cxdata.dat and makes the calls that CALLS-FILE lists, in order, one a
 * line, offsets counted from 0:
 *
 *   r SIZE OFFSET    a positioned read of SIZE bytes
 *   w OFFSET HEX     a positioned write of the bytes HEX spells, two digits a byte
 *   f                the flush to the medium
 *   l, u             the writers' lock taken and given up (a byte at 2^40)
 *   j HEX            the journal cxdata.dat-journal created, written, flushed and closed
 *   d                the directory flushed
 *   x                the journal removed
 *
 *   bench_apply_floor CALLS-FILE < INPUT
 */

#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMostCalls = 65536, kWidestCall = 255, kWidestJournal = 65536, kInputBlock = 65536 };

static const char kJournal[] = "cxdata.dat-journal";

struct Call {
  char kind;
  size_t size;
  off_t offset;
  unsigned char bytes[kWidestCall];
};

static struct Call calls[kMostCalls];
static unsigned char journal[kWidestJournal];
static size_t journal_size;
static char line[2 * kWidestJournal + 64];

static size_t ParseBytes(const char* hex, unsigned char* bytes, size_t widest) {
  size_t size = strcspn(hex, " \n") / 2;
  for (size_t i = 0; i < size && i < widest; ++i) {
    unsigned int byte = 0;
    sscanf(hex + 2 * i, "%2x", &byte);
    bytes[i] = (unsigned char)byte;
  }
  return size < widest ? size : widest;
}

static size_t ReadCalls(const char* name) {
  FILE* file = fopen(name, "r");
  if (file == NULL) {
    perror(name);
    exit(2);
  }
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
      call->size = ParseBytes(hex, call->bytes, kWidestCall);
    } else if (line[0] == 'j' && line[1] == ' ') {
      journal_size = ParseBytes(line + 2, journal, kWidestJournal);
    } else if (strchr("fludx", line[0]) == NULL) {
      fprintf(stderr, "%s: not a call: %s", name, line);
      exit(2);
    }
    call->offset = (off_t)offset;
    ++count;
  }
  fclose(file);
  return count;
}

static int SetLock(int file, short type) {
  struct flock range = {0};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = (off_t)1 << 40;
  range.l_len = 1;
  return fcntl(file, F_OFD_SETLK, &range);
}

static int WriteJournal(void) {
  const int file = open(kJournal, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (file < 0) {
    return -1;
  }
  const int done = pwrite(file, journal, journal_size, 0) < 0 || fdatasync(file) != 0 ? -1 : 0;
  close(file);
  return done;
}

static int FlushDirectory(void) {
  const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    return -1;
  }
  const int done = fsync(directory);
  close(directory);
  return done;
}

static ssize_t MakeCall(int file, const struct Call* call) {
  static unsigned char bytes[kWidestCall];
  switch (call->kind) {
  case 'r':
    return pread(file, bytes, call->size, call->offset);
  case 'w':
    return pwrite(file, call->bytes, call->size, call->offset);
  case 'f':
    return fdatasync(file);
  case 'l':
    return SetLock(file, F_WRLCK);
  case 'u':
    return SetLock(file, F_UNLCK);
  case 'j':
    return WriteJournal();
  case 'd':
    return FlushDirectory();
  default:
    return unlink(kJournal);
  }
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
  for (size_t i = 0; i < count; ++i) {
    if (MakeCall(file, &calls[i]) < 0) {
      perror("cxdata.dat");
      return 1;
    }
  }
  close(file);
  return 0;
}
