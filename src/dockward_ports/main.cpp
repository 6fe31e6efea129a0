#include "dockward_ports/command_line/run.h"
#include "dockward_ports/output/exit_status.h"
#include "services/error.h"
#include "services/platform/native_platform.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The last report, of a failure that the run itself could not report; told in pieces, so that
// nothing is allocated for it.
int ReportInternalError(dockward::ScriptStreams* streams, std::string_view what) {
  if (streams != nullptr) {
    using dockward::StandardOutput;
    streams->Write(StandardOutput::kMessages, "dockward-ports: internal error: ");
    streams->Write(StandardOutput::kMessages, what);
    streams->Write(StandardOutput::kMessages, "\n");
  }
  return dockward::ports::kInternalError;
}

} // namespace

int main(int argc, char** argv) {
  using namespace dockward;
  // Before anything else can open a file: the data file must never become a standard stream.
  if (!NativePlatform::PrepareProcess()) {
    return errors::kPathFileAccess;
  }
  std::unique_ptr<ScriptStreams> streams;
  try {
    streams = MakeNativeScriptStreams();
    const auto files = MakeNativeFileSystem();
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> words;
    words.reserve(arguments.size());
    for (const std::string& argument : arguments) {
      words.push_back(argument.c_str());
    }
    return ports::RunPorts(*files, *streams, words);
  } catch (const std::exception& failure) {
    return ReportInternalError(streams.get(), failure.what());
  } catch (...) {
    return ReportInternalError(streams.get(), "an unknown failure");
  }
}
