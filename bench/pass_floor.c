/* The floor for one pass of DOCKWARD: a C program that makes the system calls of a pass and
 * does nothing else. It is given the bytes of one screen in a file and the fields that one
 * record load reads, as SIZE@OFFSET with offsets counted from 0. Each pass reads those fields
 * of cxdata.dat with pread, writes the screen in one write and reads a line of standard input
 * one byte at a time; a line that begins with q ends the run, which then closes the data file
 * and writes a last line end, as DOCKWARD does.
 *
 *   bench_pass_floor SCREEN-FILE SIZE@OFFSET...
 */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kMostFields = 64, kMostScreenBytes = 65536, kWidestField = 255 };

struct Field {
  size_t size;
  off_t offset;
};

static char screen[kMostScreenBytes];

static size_t ReadScreen(const char* name) {
  const int file = open(name, O_RDONLY);
  const ssize_t count = file < 0 ? -1 : read(file, screen, sizeof screen);
  if (count <= 0) {
    fprintf(stderr, "%s: can't read the screen\n", name);
    exit(2);
  }
  close(file);
  return (size_t)count;
}

static struct Field ParseField(const char* text) {
  unsigned long size = 0;
  long long offset = 0;
  if (sscanf(text, "%lu@%lld", &size, &offset) != 2 || size == 0 || size > kWidestField) {
    fprintf(stderr, "%s: not SIZE@OFFSET\n", text);
    exit(2);
  }
  const struct Field field = {(size_t)size, (off_t)offset};
  return field;
}

/* Reads one line a byte at a time, as DOCKWARD does; tells whether it began with q. */
static int ReadLineIsQuit(void) {
  char byte = 0;
  char first = 0;
  int count = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1) {
    first = count++ == 0 ? byte : first;
    if (byte == '\n') {
      break;
    }
  }
  return count == 0 || first == 'q' || first == 'Q';
}

int main(int argc, char** argv) {
  if (argc < 3 || argc - 2 > kMostFields) {
    fprintf(stderr, "usage: bench_pass_floor SCREEN-FILE SIZE@OFFSET...\n");
    return 2;
  }
  const size_t screen_bytes = ReadScreen(argv[1]);
  struct Field fields[kMostFields];
  const int field_count = argc - 2;
  for (int i = 0; i < field_count; ++i) {
    fields[i] = ParseField(argv[i + 2]);
  }
  const int file = open("cxdata.dat", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    perror("cxdata.dat");
    return 1;
  }
  unsigned char bytes[kWidestField];
  do {
    for (int i = 0; i < field_count; ++i) {
      if (pread(file, bytes, fields[i].size, fields[i].offset) < 0) {
        perror("pread");
        return 1;
      }
    }
    if (write(STDOUT_FILENO, screen, screen_bytes) < 0) {
      perror("write");
      return 1;
    }
  } while (!ReadLineIsQuit());
  close(file);
  return write(STDOUT_FILENO, "\r\n", 2) == 2 ? 0 : 1;
}
