#pragma once

// The data file as the runner hands it to a subcommand that uses it: the one way to the file,
// opened only when the subcommand first asks for it, once its operands have passed, so that a
// wrong command line is told before a missing data file, as it always was.

#include "dockward_ports/output/script_output.h"
#include "dockward_ports/transaction/opened_data_file.h"
#include "services/platform/platform.h"

#include <optional>

namespace dockward::ports {

// What a subcommand does with the data file. The runner opens it for one that reads or writes
// it, and first puts back what a run cut short left half written, as git's command table says
// which commands need a repository and its dispatcher sets one up: no subcommand can see the
// half of a run's changes by forgetting to. One that writes is also told when the file has more
// names than one.
enum class DataFileUse { kNone, kReads, kWrites };

class DataFileAccess {
public:
  DataFileAccess(FileSystem& files, ScriptOutput* err, DataFileUse use)
      : files_(files), err_(err), use_(use) {}
  DataFileAccess(const DataFileAccess&) = delete;
  DataFileAccess& operator=(const DataFileAccess&) = delete;

  // The data file, opened on the first call: a journal that a run cut short left beside it put
  // back first. A subcommand whose definition says kNone has no data file to ask for.
  OpenedDataFile& Open();

private:
  FileSystem& files_;
  ScriptOutput* err_;
  DataFileUse use_;
  std::optional<OpenedDataFile> opened_;
};

} // namespace dockward::ports
