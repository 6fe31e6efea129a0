#include "ports/run.h"
#include "services/error.h"
#include "services/platform/native_platform.h"

#include <cstdio>
#include <cstdlib>
#include <span>

int main(int argc, char** argv) {
  using namespace dockward;
  // Before anything else can open a file: the data file must never become a standard stream.
  if (!NativePlatform::PrepareProcess()) {
    return errors::kPathFileAccess;
  }
  try {
    const auto files = MakeNativeFileSystem();
    return ports::RunPorts(*files, std::span<const char* const>(argv + 1, argv + argc),
                           {stdout, stderr});
  } catch (...) {
    return EXIT_FAILURE;
  }
}
