#include "dockward_ports/journaled_write.h"

#include "dockward_ports/journal.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/recovery.h"
#include "services/error.h"

#include <string>

namespace dockward::ports {

namespace {

// The name may have been given to another file (a copy moved over it) or to none since the
// file was opened: what is written then goes to a file that nobody will read again.
FileIdentity CheckSameFile(DataFile& file) {
  const std::optional<FileIdentity> open = file.files->IdentityOf(file.handle);
  if (!open || open != file.files->IdentityOfName(file.name)) {
    RaiseError(errors::kPathFileAccess, file.name +
                                            " was replaced or removed while dockward-ports ran; "
                                            "nothing written");
  }
  return *open;
}

Journal JournalOf(FileIdentity identity, const std::vector<FieldWrite>& writes) {
  Journal journal{identity, {}};
  for (const FieldWrite& write : writes) {
    journal.entries.push_back({write.position, std::vector<std::uint8_t>(write.old_bytes.begin(),
                                                                         write.old_bytes.end())});
  }
  return journal;
}

int WriteAll(DataFile& file, const std::vector<FieldWrite>& writes) {
  for (const FieldWrite& write : writes) {
    if (const int number = TryWriteField(file, write.position, write.new_bytes); number != 0) {
      return number;
    }
  }
  return TryFlushDataFile(file);
}

// Puts the old bytes back after a failure and raises the failure: the run wrote nothing, or,
// where putting back fails too, the journal stays and the next run puts them back.
[[noreturn]] void UndoAndRaise(DataFile& file, const Journal& journal, int number) {
  const std::string name = JournalName(file);
  const std::string failure = file.name + ": " + NumberedErrorText(number);
  if (PutBack(file, journal) != 0) {
    RaiseError(number, failure + "; putting back what was written failed too: " + name +
                           " stays, and the next dockward-ports command will finish it");
  }
  // A journal that can't be removed now holds the bytes the file holds again: the next run that
  // puts them back changes nothing.
  RemoveJournalFile(*file.files, name);
  RaiseError(number, failure + "; nothing written");
}

} // namespace

void WriteFieldsJournaled(DataFile& file, const std::vector<FieldWrite>& writes) {
  if (writes.empty()) {
    return;
  }
  const Journal journal = JournalOf(CheckSameFile(file), writes);
  const std::string name = JournalName(file);
  WriteJournalFile(*file.files, name, EncodeJournal(journal));
  if (const int number = WriteAll(file, writes); number != 0) {
    UndoAndRaise(file, journal, number);
  }
  if (const int number = RemoveJournalFile(*file.files, name); number != 0) {
    UndoAndRaise(file, journal, number);
  }
}

} // namespace dockward::ports
