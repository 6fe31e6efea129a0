/*
 * Compares the stored records of the data file with those of a second file and writes a JSON line
 * for each port whose writable values differ. RunDiff reads the port list first, then opens the
 * data file through its access object, which puts back the leavings of a cut-short run, and only
 * then opens the other file. The text gathers in memory and goes out once at the end, so a failure
 * partway leaves standard output without half a list.
 */
#include "datafile/layout.h"
#include "dockward_ports/commands/subcommand_definition.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/script_format/port_book.h"
#include "dockward_ports/script_format/port_list.h"
#include "dockward_ports/script_format/restore_line.h"
#include "services/error.h"

#include <array>
#include <string>

namespace dockward::ports {

namespace {

// The other data file, opened for reading only by the name it was given. A failure of this
// file is a failure of diff's input, not of the data file: it says the file's name, and ends
// the run with 66, or 65 for a file too short to hold the ports asked for.
class OtherDataFile {
public:
  // A constructor that throws runs no destructor, so a failed open leaves no handle to be closed.
  OtherDataFile(FileSystem& files, std::string name) : files_(files), name_(std::move(name)) {
    const SysResult opened = files_.Open(name_, FileAccess::kReadOnly);
    if (opened.Failed()) {
      RaiseFailure(opened.error, FileOperation::kOpen);
    }
    handle_ = static_cast<int>(opened.value);
  }
  // A copy would close the same handle a second time.
  OtherDataFile(const OtherDataFile&) = delete;
  OtherDataFile& operator=(const OtherDataFile&) = delete;
  ~OtherDataFile() { files_.Close(handle_); }

  PortBytes Port(std::int16_t port) {
    PortBytes bytes{};
    const SysResult read = files_.ReadAt(handle_, bytes, PortRecordBase(port) - 1);
    if (read.Failed()) {
      RaiseFailure(read.error, FileOperation::kRead);
    }
    // A read that ends early is no failure to the system, and bytes started as zeros: without this
    // test the missing tail would be compared as zero values.
    if (static_cast<std::size_t>(read.value) < bytes.size()) {
      RaiseError(kDataRefused, "diff: " + name_ + ": too short to hold port " +
                                   std::to_string(port) + " of a data file");
    }
    return bytes;
  }

private:
  // Never returns, which lets the constructor and Port go straight on to the result's value.
  [[noreturn]] void RaiseFailure(int error, FileOperation operation) {
    const int number = files_.Failure(error, operation).error_number;
    RaiseError(kInputMissing, "diff: " + name_ + ": " + NumberedErrorText(number));
  }

  FileSystem& files_;
  std::string name_;
  int handle_ = -1;
};

int RunDiff(FileSystem& files, DataFileAccess& data_file, const CommandLine& line,
            const Outputs& outputs) {
  // The first operand is OTHER, so the list, if given, is the second.
  const std::vector<std::int16_t> ports =
      ParsePortList(line.operands.size() < 2 ? std::string_view("all") : line.operands[1]);
  PortBook book(data_file.Open().File());
  OtherDataFile other(files, line.operands[0]);
  std::string out;
  for (const std::int16_t port : ports) {
    // The line carries the values of the last argument: with 5 here and 9 there, a plain diff
    // gives 9 and --reverse gives 5.
    const PortBytes& here = book.Port(port).stored;
    const PortBytes there = other.Port(port);
    // A value that the rules refuse is given all the same: apply then says so.
    out += (line.reverse ? MakeRestoreLine(port, there, here) : MakeRestoreLine(port, here, there))
               .text;
  }
  outputs.out->Write(out);
  // No text means no port differed, so the status needs no count of its own.
  return out.empty() ? kSuccess : kFoundSomething;
}

constexpr std::string_view kDiffHelp =
    R"(Usage: dockward-ports diff OTHER [PORTS] [--reverse]
Compare cxdata.dat with OTHER, another data file such as a backup, and write,
as JSON Lines that apply reads, one line for each port whose writable values
differ: port and each key whose value differs, with the value OTHER holds. So

  dockward-ports diff backup/cxdata.dat | dockward-ports apply

puts every writable value back as OTHER has it, under the rules. The keys that
can't be written (last_robber_name) are left out. PORTS is all by default.

Exit status: 0 when nothing differs, 1 when something does, 65 when OTHER is
too short for the ports asked for, 66 when OTHER can't be read.

Options:
      --reverse    write the lines that make OTHER like cxdata.dat instead
      --help       show this help and exit
)";

// RunDiff takes operands[0] without looking at the count, so a line without OTHER has to be
// refused before it runs.
constexpr std::array<std::string_view, 1> kNeededOperands = {"no OTHER given"};

} // namespace

constexpr SubcommandDefinition kDiffSubcommand = {
    .subcommand = Subcommand::kDiff,
    .name = "diff",
    .synopsis = "OTHER [PORTS]",
    .summary = "compare with another data file, as JSON Lines",
    .needed_operands = kNeededOperands,
    .most_operands = 2,
    .options = {Option::kReverse},
    .help = {kDiffHelp},
    .data_file = DataFileUse::kReads,
    .run = RunDiff,
};

} // namespace dockward::ports
