#include "dockward_ports/transaction/opened_data_file.h"

#include "dockward_ports/transaction/data_file_lock.h"
#include "dockward_ports/transaction/journal.h"
#include "dockward_ports/transaction/recovery.h"
#include "services/error.h"

#include <optional>
#include <string>
#include <utility>

namespace dockward::ports {

// The lock first, so that a run that is still writing is never undone: once it has it, the
// journal it finds is one that no run is still writing.
OpenedDataFile::OpenedDataFile(FileSystem& files, ScriptOutput* err) : open_{OpenDataFile(files)} {
  const std::string journal = JournalName(open_.file);
  if (JournalExists(files, journal)) {
    // Nothing can be put back into a file that can only be read; what is no journal at all
    // needs nothing, and is told as beside any other file.
    if (open_.file.access == FileAccess::kReadOnly) {
      if (std::optional<std::string> note =
              NoJournalNote(journal, ReadJournalFile(files, journal))) {
        recovery_ = {JournalFound::kNotAJournal, {std::move(*note)}};
        return;
      }
      RaiseError(errors::kPathFileAccess, open_.file.name + " can only be read, so " + journal +
                                              " beside it can't be put back");
    }
    const DataFileLock lock(open_.file, err);
    recovery_ = RecoverJournal(open_.file, err);
  }
}

} // namespace dockward::ports
