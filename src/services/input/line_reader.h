#pragma once

// ReadLine: one edited line of at most 255 characters, echoed in the current colour.

#include "services/console/console.h"
#include "services/input/keyboard.h"

#include <string>

namespace dockward {

struct LineReader {
  Console* output = nullptr; // standard output, where the prompt was printed
  Console* screen = nullptr; // where the echo goes: output itself, the terminal, or null
  Keyboard* keyboard = nullptr;
};

// The break key throws BreakKeyPressed; the end of redirected input raises error 62.
std::string ReadLine(LineReader& input);

} // namespace dockward
