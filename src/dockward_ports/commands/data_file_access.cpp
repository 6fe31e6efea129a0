#include "dockward_ports/commands/data_file_access.h"

#include "dockward_ports/output/problem_report.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dockward::ports {

namespace {

// A journal lies beside one name of the data file: a run cut short under another name that is
// no symlink to it is found only by a run under that name.
void NoteOtherNames(DataFile& file, ScriptOutput* err) {
  const std::optional<std::uint64_t> links = file.files->LinkCount(file.handle);
  if (links && *links > 1) {
    ReportNote(err, file.name + " has " + std::to_string(*links) +
                        " hard links, and a data file with more than one is not supported: a "
                        "run cut short is put back only by a run under its own name");
  }
}

} // namespace

OpenedDataFile& DataFileAccess::Open() {
  if (use_ == DataFileUse::kNone) {
    throw std::logic_error("a subcommand that uses no data file asked for it");
  }
  if (!opened_) {
    opened_.emplace(files_, err_);
    if (use_ == DataFileUse::kWrites) {
      NoteOtherNames(opened_->File(), err_);
    }
  }
  return *opened_;
}

} // namespace dockward::ports
