#include "dockward_ports/run.h"
#include "services/error.h"
#include "services/platform/native_platform.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  using namespace dockward;
  // Before anything else can open a file: the data file must never become a standard stream.
  if (!NativePlatform::PrepareProcess()) {
    return errors::kPathFileAccess;
  }
  try {
    const auto files = MakeNativeFileSystem();
    const auto streams = MakeNativeScriptStreams();
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> words;
    for (const std::string& argument : arguments) {
      words.push_back(argument.c_str());
    }
    return ports::RunPorts(*files, *streams, words);
  } catch (...) {
    return EXIT_FAILURE;
  }
}
