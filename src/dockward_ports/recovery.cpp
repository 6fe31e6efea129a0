/*
 * Undoes a half-finished run by writing the journal's old bytes over the data file. RecoverJournal
 * first rules out a journal that doesn't decode or names another file, then has PutBack write and
 * flush, and removes the journal last. Since the old bytes are the same each time, a recovery that
 * is itself cut short can simply be repeated.
 */
#include "dockward_ports/recovery.h"

#include "dockward_ports/problem_report.h"
#include "services/error.h"

#include <string>

namespace dockward::ports {

namespace {

void RemoveJournal(DataFile& file, const std::string& name) {
  if (const int number = RemoveJournalFile(*file.files, name); number != 0) {
    RaiseError(number, name + " can't be removed: " + NumberedErrorText(number));
  }
}

} // namespace

int PutBack(DataFile& file, const Journal& journal) {
  for (const JournalEntry& entry : journal.entries) {
    // Stops at the first failure with the earlier entries already written, so the caller must keep
    // the journal.
    if (const int number = TryWriteField(file, entry.position, entry.bytes); number != 0) {
      return number;
    }
  }
  return TryFlushDataFile(file);
}

bool RecoverJournal(DataFile& file, ScriptOutput* err) {
  const std::string name = JournalName(file);
  const std::optional<std::vector<std::uint8_t>> bytes = ReadJournalFile(*file.files, name);
  if (!bytes) {
    return false;
  }
  const std::optional<Journal> journal = DecodeJournal(*bytes);
  // The journal is complete before the first field is written, so one that doesn't decode has
  // nothing to undo.
  if (!journal) {
    RemoveJournal(file, name);
    ReportProblem(err, name + " was torn: its run ended before it wrote any field of " + file.name +
                           "; removed");
    return true;
  }
  // The positions hold only for the file they were taken from; in another they would overwrite
  // unrelated fields.
  if (journal->identity != file.files->IdentityOf(file.handle)) {
    RemoveJournal(file, name);
    ReportProblem(err, name + " belongs to another file than " + file.name +
                           "; removed without putting anything back");
    return true;
  }
  if (const int number = PutBack(file, *journal); number != 0) {
    RaiseError(number, file.name + ": " + NumberedErrorText(number) +
                           " while putting back the old values from " + name +
                           "; it stays, and the next dockward-ports command will finish it");
  }
  // Only after the flush in PutBack has succeeded: removed earlier, the journal would be gone
  // while the old bytes might not have reached the medium.
  RemoveJournal(file, name);
  ReportProblem(err, "put back in " + file.name +
                         " the old values that a dockward-ports run cut short had begun to "
                         "overwrite, from " +
                         name);
  return true;
}

} // namespace dockward::ports
