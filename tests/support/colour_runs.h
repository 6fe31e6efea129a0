#pragma once

// What a console wrote to a terminal, read back as the colours a person sees, without a
// terminal emulator: for tests that check which text shows in which colour.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dockward::test {

// Text shown in one foreground colour, a program colour number 0..15.
struct ColourRun {
  int colour = -1;
  std::string text;
  bool operator==(const ColourRun&) const = default;
};

void PrintTo(const ColourRun& run, std::ostream* os);

// The program's 16-colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8 to 15 their bright forms) of ANSI palette index 0..15 (0 black, 1 red,
// 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8 to 15 bright); -1 for any other.
int DosColour(int ansi_index);

// The terminal output cut into runs of one colour. Colour sequences start a new run, other
// escape sequences (cursor moves, modes) and carriage returns are left out, a line feed is
// "\n" in the run where it falls, and glyphs stay as their UTF-8 bytes.
std::vector<ColourRun> ColourRuns(std::string_view terminal_output);

} // namespace dockward::test
