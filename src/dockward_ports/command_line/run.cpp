#include "dockward_ports/command_line/run.h"

#include "dockward_ports/command_line/command_line.h"
#include "dockward_ports/command_line/help_text.h"
#include "dockward_ports/command_line/subcommand_registry.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/transaction/signal_hold.h"
#include "services/error.h"

#include <exception>
#include <string>

namespace dockward::ports {

namespace {

// After the message of every wrong command line, on a line of its own.
constexpr std::string_view kTryHelp = "Try 'dockward-ports --help' for more information.\n";

// The message of a numbered error: what the run says about it, else the error's own text after
// the name of the file that failed.
std::string MessageOf(const RunError& error) {
  if (!error.Detail().empty()) {
    return error.Detail();
  }
  const std::string file = error.File().empty() ? std::string() : error.File() + ": ";
  return file + NumberedErrorText(error.Number());
}

// As git -C does: every name from then on, the data file's and those of the command line, is
// taken from the directory, and each directory from the one before it.
void EnterDirectories(FileSystem& files, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    const SysResult entered = files.ChangeDirectory(directory);
    if (entered.Failed()) {
      const int number = files.Failure(entered.error, FileOperation::kOpen).error_number;
      RaiseError(kInputMissing,
                 "-C " + directory + ": can't enter it: " + NumberedErrorText(number));
    }
  }
}

int RunSubcommand(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  if (line.help) {
    outputs.out->Write(HelpText(line.subcommand));
    return kSuccess;
  }
  if (line.version) {
    outputs.out->Write(VersionText());
    return kSuccess;
  }
  EnterDirectories(files, line.directories);
  // The command line names a subcommand whenever it asks for neither.
  const SubcommandDefinition& definition = *DefinitionOf(line.subcommand);
  DataFileAccess data_file(files, outputs.err, definition.data_file.use);
  return definition.run(files, data_file, line, outputs);
}

// A status that says so when the results could not all be written; the writes of changes
// have told of a failed output already.
int StatusAfterOutput(int status, const Outputs& outputs) {
  if (status == kOutputFailed || status == kReaderGone) {
    return status;
  }
  const int error = outputs.out->Flush();
  if (error == 0) {
    return status;
  }
  if (outputs.streams->IsReaderGone(error)) {
    return kReaderGone;
  }
  ReportProblem(outputs.err, "standard output: write error");
  return status == kSuccess || status == kFoundSomething ? kOutputFailed : status;
}

} // namespace

int RunPorts(FileSystem& files, ScriptStreams& streams, std::span<const char* const> arguments) {
  ScriptOutput results(streams, StandardOutput::kResults, true);
  ScriptOutput messages(streams, StandardOutput::kMessages, false);
  const Outputs outputs{&results, &messages, &streams};
  int status = kSuccess;
  try {
    status = RunSubcommand(files, ParseCommandLine(arguments), outputs);
  } catch (const RunError& error) {
    ReportProblem(outputs.err, MessageOf(error));
    if (error.Number() == kUsageError) {
      outputs.err->Write(kTryHelp);
    }
    status = error.Number();
  } catch (const std::exception& failure) {
    ReportProblem(outputs.err, std::string("internal error: ") + failure.what());
    status = kInternalError;
  }
  status = StatusAfterOutput(status, outputs);
  outputs.err->Flush();
  ActOnHeldSignal();
  return status;
}

} // namespace dockward::ports
