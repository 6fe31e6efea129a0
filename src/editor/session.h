#pragma once

// What every pass of the editor works with: the open data file, the console, the line
// input, and the port chosen for the run.

#include "services/console/console.h"
#include "services/file/data_file.h"
#include "services/input/line_reader.h"

#include <cstdint>

namespace dockward {

struct Session {
  DataFile* file = nullptr;
  Console* console = nullptr;
  LineReader* input = nullptr;
  std::int16_t port = 0;
  bool quit = false;
};

} // namespace dockward
