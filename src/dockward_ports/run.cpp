/*
 * Runs one subcommand and turns its outcome into an exit status. RunPorts parses the arguments and
 * lets RunSubcommand print help or the version, or call the function that the table names; an
 * exception becomes a message and a status. StatusAfterOutput then flushes the results and may
 * replace that status. A held signal is acted on only at the very end.
 */
#include "dockward_ports/run.h"

#include "dockward_ports/command_line.h"
#include "dockward_ports/exit_status.h"
#include "dockward_ports/help_text.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/signal_hold.h"
#include "dockward_ports/subcommands.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <string>

namespace dockward::ports {

namespace {

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The message of a numbered error: what the run says about it, else the error's own text.
std::string MessageOf(const RunError& error) {
  if (!error.Detail().empty()) {
    return error.Detail();
  }
  return "cxdata.dat: " + NumberedErrorText(error.Number());
}

struct SubcommandRun {
  Subcommand subcommand;
  int (*run)(FileSystem& files, const CommandLine& line, const Outputs& outputs);
};

// RunSubcommand calls the entry it finds straight away, so a subcommand that can reach the search
// needs its row here.
constexpr std::array<SubcommandRun, 4> kSubcommandRuns = {{
    {Subcommand::kShow, RunShow},
    {Subcommand::kCheck, RunCheck},
    {Subcommand::kSet, RunSet},
    {Subcommand::kApply, RunApply},
}};

int RunSubcommand(FileSystem& files, const CommandLine& line, const Outputs& outputs) {
  // Help comes before the version when both are set, and neither touches the data file.
  if (line.help) {
    WriteText(outputs.out, HelpText(line.subcommand));
    return kSuccess;
  }
  if (line.version) {
    WriteText(outputs.out, VersionText());
    return kSuccess;
  }
  const auto entry =
      std::find_if(kSubcommandRuns.begin(), kSubcommandRuns.end(),
                   [&](const SubcommandRun& run) { return run.subcommand == line.subcommand; });
  return entry->run(files, line, outputs);
}

// A status that says so when the results could not all be written; the writes of changes
// have told of a failed output already.
int StatusAfterOutput(int status, const Outputs& outputs) {
  if (status == kOutputFailed || status == kReaderGone) {
    return status;
  }
  // The flush finds a failure in what was still buffered; ferror finds one from an earlier write,
  // which a flush that succeeds would not show.
  if (std::fflush(outputs.out) == 0 && !std::ferror(outputs.out)) {
    return status;
  }
#ifdef EPIPE
  // A reader that closed its end of the pipe gets a status of its own and no message.
  if (errno == EPIPE) {
    return kReaderGone;
  }
#endif
  ReportProblem(outputs.err, "standard output: write error");
  // Only a run that went well, or a check that found something, takes on the output failure. An
  // earlier refusal keeps its own status, which says more about the run.
  return status == kSuccess || status == kFoundSomething ? kOutputFailed : status;
}

} // namespace

int RunPorts(FileSystem& files, std::span<const char* const> arguments, const Outputs& outputs) {
  int status = kSuccess;
  try {
    // Parsing stands inside the try as well, so an exception from a wrong command line is reported
    // the same way as one from the subcommand.
    status = RunSubcommand(files, ParseCommandLine(arguments), outputs);
  } catch (const RunError& error) {
    ReportProblem(outputs.err, MessageOf(error));
    status = error.Number();
  } catch (const std::exception& failure) {
    ReportProblem(outputs.err, std::string("internal error: ") + failure.what());
    status = kInternalError;
  }
  status = StatusAfterOutput(status, outputs);
  std::fflush(outputs.err);
  // Both streams are flushed by now, so nothing written is left in a buffer should the signal end
  // the process.
  ActOnHeldSignal();
  return status;
}

} // namespace dockward::ports
