#include "dockward_ports/transaction/journaled_write.h"

#include "datafile/layout.h"
#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "dockward_ports/transaction/data_file_lock.h"
#include "dockward_ports/transaction/journal.h"
#include "dockward_ports/transaction/recovery.h"
#include "dockward_ports/transaction/signal_hold.h"
#include "dockward_ports/transaction/undo_file_creation.h"
#include "services/error.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace dockward::ports {

namespace {

constexpr int kMostAttempts = 3;

// The undo file of one attempt, from its writing on: taken away again unless the attempt
// passes the commit point, so that a run that writes nothing leaves none behind and the same
// command can be run again; past the commit point it is the way back from the changes on the
// disk. A removal that fails leaves the file for the user to see: the run's own failure is
// what it reports.
class AttemptsUndoFile {
public:
  AttemptsUndoFile(FileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  AttemptsUndoFile(const AttemptsUndoFile&) = delete;
  AttemptsUndoFile& operator=(const AttemptsUndoFile&) = delete;
  ~AttemptsUndoFile() { static_cast<void>(Remove()); }

  void Keep() { name_.clear(); }
  // The error number, 0 when done or when there is none.
  int Remove() {
    const std::string name = std::exchange(name_, {});
    return name.empty() ? 0 : RemoveUndoFile(files_, name);
  }

private:
  FileSystem& files_;
  std::string name_;
};

// The name may have been given to another file (a copy moved over it) or to none since the
// file was opened: what is written then goes to a file that nobody will read again.
void CheckSameFile(DataFile& file) {
  const std::optional<FileIdentity> open = file.files->IdentityOf(file.handle);
  if (!open || open != file.files->IdentityOfName(file.name)) {
    RaiseError(errors::kPathFileAccess, file.name +
                                            " was replaced or removed while dockward-ports ran; "
                                            "nothing written");
  }
}

Journal JournalOf(const std::vector<FieldWrite>& writes) {
  Journal journal;
  for (const FieldWrite& write : writes) {
    journal.entries.push_back({write.position, write.old_bytes, write.new_bytes});
  }
  return journal;
}

// Rule 4: the first record, in file order, that no longer holds the bytes the plan was made
// from, the old bytes of the journal among them.
std::optional<std::int32_t> ChangedMeanwhile(DataFile& file, const std::vector<ReadBytes>& read) {
  std::vector<std::uint8_t> held;
  for (const ReadBytes& record : read) {
    held.resize(record.bytes.size());
    GetField(file, record.position, held);
    if (held != record.bytes) {
      return record.position;
    }
  }
  return std::nullopt;
}

// Takes the journal and the undo file away again before the run is planned anew; the undo
// file's lines were made from the records as they were.
void Withdraw(DataFile& file, AttemptsUndoFile& undo_file) {
  const std::string name = JournalName(file);
  int number = RemoveJournalEntry(*file.files, name);
  if (number == 0) {
    number = undo_file.Remove();
  }
  if (number == 0) {
    number = FlushDirectoryOf(*file.files, name);
  }
  if (number != 0) {
    RaiseError(number,
               name + " can't be removed: " + NumberedErrorText(number) + "; nothing written");
  }
}

// What the writes have stored so far: every byte of the fields before the one that failed,
// and of that one the part the system reported stored.
struct Stored {
  std::size_t whole = 0;
  std::size_t part = 0;
};

// Rule 5: the error number of the first write that failed or stored less than its field, 0 when
// every one is stored; stored says how far they got.
int WriteFields(DataFile& file, const std::vector<FieldWrite>& writes, Stored& stored) {
  for (const FieldWrite& write : writes) {
    const SysResult written = file.files->WriteAt(file.handle, write.new_bytes,
                                                  static_cast<std::int64_t>(write.position) - 1);
    if (written.Failed()) {
      return file.files->Failure(written.error, FileOperation::kWrite).error_number;
    }
    if (static_cast<std::size_t>(written.value) < write.new_bytes.size()) {
      stored.part = static_cast<std::size_t>(written.value);
      return errors::kDiskFull;
    }
    ++stored.whole;
  }
  return 0;
}

// Puts the old bytes back where the writes stored new ones and brings them to the medium: the
// error number, 0 when done.
int PutBackStored(DataFile& file, const std::vector<FieldWrite>& writes, Stored stored) {
  for (std::size_t i = 0; i < stored.whole; ++i) {
    if (const int number = TryWriteField(file, writes[i].position, writes[i].old_bytes)) {
      return number;
    }
  }
  if (stored.part != 0) {
    const FieldWrite& torn = writes[stored.whole];
    if (const int number =
            TryWriteField(file, torn.position, std::span(torn.old_bytes).first(stored.part))) {
      return number;
    }
  }
  return TryFlushDataFile(file);
}

// Before the commit point: puts back what was stored and raises the failure. The run wrote
// nothing, or, where putting back fails too, the journal stays and the next run puts it back.
[[noreturn]] void PutBackAndRaise(DataFile& file, const std::vector<FieldWrite>& writes,
                                  Stored stored, int number) {
  const std::string name = JournalName(file);
  const std::string failure = file.name + ": " + NumberedErrorText(number);
  if (PutBackStored(file, writes, stored) != 0) {
    RaiseError(number, failure + "; putting back what was written failed too: " + name +
                           " stays, and the next dockward-ports command will finish it");
  }
  // A journal that can't be removed now holds old bytes that the file holds again: the next run
  // finds nothing to put back.
  static_cast<void>(RemoveJournalFile(*file.files, name));
  RaiseError(number, failure + "; nothing written");
}

// Rules 5 to 8, once the journal and the undo file are on the disk and the records are as
// planned.
void WriteAndCommit(DataFile& file, const std::vector<FieldWrite>& writes,
                    AttemptsUndoFile& undo_file) {
  Stored stored;
  if (const int number = WriteFields(file, writes, stored); number != 0) {
    PutBackAndRaise(file, writes, stored, number);
  }
  if (const int number = TryFlushDataFile(file); number != 0) {
    PutBackAndRaise(file, writes, stored, number);
  }
  const std::string name = JournalName(file);
  if (const int number = RemoveJournalEntry(*file.files, name); number != 0) {
    PutBackAndRaise(file, writes, stored, number);
  }
  // The commit point is passed: nothing may be put back from here on, and the undo file is
  // the way back.
  undo_file.Keep();
  if (const int number = FlushDirectoryOf(*file.files, name); number != 0) {
    RaiseError(number, file.name + ": " + NumberedErrorText(number) +
                           " after every change was written; the removal of " + name +
                           " may not be on the disk");
  }
}

// Rule 3. An undo file that fails takes the journal with it: nothing was written.
void WriteUndoBesideJournal(DataFile& file, const WritePlan& plan) {
  if (!plan.write_undo_file) {
    return;
  }
  try {
    plan.write_undo_file();
  } catch (const RunError&) {
    static_cast<void>(RemoveJournalFile(*file.files, JournalName(file)));
    throw;
  }
}

std::string PortAt(std::int32_t position) {
  return std::to_string((position - kFirstPortPosition) / kRecordLength + kFirstPort);
}

} // namespace

void WriteTransaction(DataFile& file, const PlanWrites& plan, ScriptOutput* err) {
  const DataFileLock lock(file, err);
  RefuseBesideNoJournal(file, RecoverJournal(file, err));
  std::int32_t changed = 0;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    const WritePlan planned = plan();
    if (planned.writes.empty()) {
      if (planned.write_undo_file) {
        planned.write_undo_file();
      }
      return;
    }
    CheckSameFile(file);
    HoldEndingSignals();
    WriteJournalFile(*file.files, JournalName(file), EncodeJournal(JournalOf(planned.writes)));
    WriteUndoBesideJournal(file, planned);
    AttemptsUndoFile undo_file(*file.files,
                               planned.write_undo_file ? planned.undo_file_name : std::string());
    const std::optional<std::int32_t> meanwhile = ChangedMeanwhile(file, planned.read);
    if (!meanwhile) {
      WriteAndCommit(file, planned.writes, undo_file);
      return;
    }
    changed = *meanwhile;
    Withdraw(file, undo_file);
  }
  RaiseError(kDataRefused, file.name + ": port " + PortAt(changed) +
                               " was written by another program during each of " +
                               std::to_string(kMostAttempts) +
                               " attempts of dockward-ports to write it; nothing written");
}

} // namespace dockward::ports
