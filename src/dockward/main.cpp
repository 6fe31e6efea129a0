#include "dockward/run.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/platform/native_platform.h"

#include <cstdlib>
#include <span>

int main(int argc, char** argv) {
  using namespace dockward;
  // Before anything else can open a file.
  if (!NativePlatform::PrepareProcess()) {
    return errors::kPathFileAccess;
  }
  const NativePlatform platform(TerminalRestoreSequence());
  // RunDockward catches the numbered errors and the break key, all that is thrown on purpose.
  // Anything else, such as running out of memory, is caught here, so that the way out still
  // passes the destructors that put the screen and the terminal's modes back.
  try {
    return RunDockward(platform.Seam(), std::span<const char* const>(argv + 1, argv + argc));
  } catch (...) {
    return EXIT_FAILURE;
  }
}
