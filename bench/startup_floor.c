/* The floor for DOCKWARD's start-up: the least a C program of its kind does before it shows
 * anything. It opens cxdata.dat in the current directory for reading and writing (never
 * creating it), reads the first 126-byte record and prints one line. */

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  const int file = open("cxdata.dat", O_RDWR);
  if (file < 0) {
    perror("cxdata.dat");
    return 1;
  }
  unsigned char record[126];
  const ssize_t count = read(file, record, sizeof record);
  printf("read %zd bytes of cxdata.dat\n", count);
  return 0;
}
