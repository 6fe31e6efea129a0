#include "dockward_ports/exit_status.h"
#include "dockward_ports/run.h"
#include "services/error.h"
#include "services/platform/native_platform.h"

#include <cstdio>
#include <exception>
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
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> words;
    words.reserve(arguments.size());
    for (const std::string& argument : arguments) {
      words.push_back(argument.c_str());
    }
    return ports::RunPorts(*files, words, {stdout, stderr});
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "dockward-ports: internal error: %s\n", failure.what());
    return ports::kInternalError;
  } catch (...) {
    std::fputs("dockward-ports: internal error: an unknown failure\n", stderr);
    return ports::kInternalError;
  }
}
