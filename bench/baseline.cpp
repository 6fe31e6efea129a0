// The yardstick for DOCKWARD's start-up time: the least a C++ program of its kind does before
// it shows anything. With the C++ standard library, as DOCKWARD has it, it opens cxdata.dat in
// the current directory for reading and writing (never creating it), reads one byte and prints
// one line.

#include <fstream>
#include <iostream>

int main() {
  std::fstream file("cxdata.dat", std::ios::in | std::ios::out | std::ios::binary);
  if (!file) {
    std::cerr << "cxdata.dat: can't open\n";
    return 1;
  }
  const int first = file.get();
  std::cout << "opened cxdata.dat, first byte " << first << '\n';
  return 0;
}
