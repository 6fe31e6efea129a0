#include "dockward_ports/transaction/recovery.h"

#include "dockward_ports/output/problem_report.h"
#include "services/error.h"

#include <algorithm>
#include <optional>
#include <string>

namespace dockward::ports {

namespace {

enum class FieldState { kOld, kTorn, kNeither };

// What the file holds at an entry's field, as far as the file reaches: a byte past its end
// reads as zero, and putting back never writes there.
struct HeldField {
  std::vector<std::uint8_t> bytes;
  std::size_t present = 0;
};

HeldField ReadHeld(DataFile& file, const JournalEntry& entry) {
  HeldField held{std::vector<std::uint8_t>(entry.old_bytes.size()), 0};
  const SysResult read =
      file.files->ReadAt(file.handle, held.bytes, static_cast<std::int64_t>(entry.position) - 1);
  if (read.Failed()) {
    RaiseFileError(file.files->Failure(read.error, FileOperation::kRead).error_number, file.name);
  }
  held.present = static_cast<std::size_t>(read.value);
  return held;
}

FieldState StateOf(const JournalEntry& entry, const HeldField& held) {
  if (held.bytes == entry.old_bytes) {
    return FieldState::kOld;
  }
  for (std::size_t i = 0; i < held.bytes.size(); ++i) {
    if (held.bytes[i] != entry.old_bytes[i] && held.bytes[i] != entry.new_bytes[i]) {
      return FieldState::kNeither;
    }
  }
  return FieldState::kTorn;
}

void RemoveJournal(DataFile& file, const std::string& name) {
  if (const int number = RemoveJournalFile(*file.files, name); number != 0) {
    RaiseError(number, name + " can't be removed: " + NumberedErrorText(number));
  }
}

[[noreturn]] void RaisePutBackFailure(const DataFile& file, int number, const std::string& name) {
  RaiseError(number, file.name + ": " + NumberedErrorText(number) +
                         " while putting back the old values from " + name +
                         "; it stays, and the next dockward-ports command will finish it");
}

// The old bytes, as far as the file reaches.
void PutBackField(DataFile& file, const JournalEntry& entry, const HeldField& held,
                  const std::string& name) {
  const int number =
      TryWriteField(file, entry.position, std::span(entry.old_bytes).first(held.present));
  if (number != 0) {
    RaisePutBackFailure(file, number, name);
  }
}

void FlushPutBack(DataFile& file, const std::string& name) {
  if (const int number = TryFlushDataFile(file); number != 0) {
    RaisePutBackFailure(file, number, name);
  }
}

// Puts back every field the run's writes reached, and names each that another program has
// written since: the notes of what was done.
std::vector<std::string> PutBackWhole(DataFile& file, const Journal& journal,
                                      const std::string& name) {
  std::vector<std::string> left;
  std::size_t put_back = 0;
  for (const JournalEntry& entry : journal.entries) {
    const HeldField held = ReadHeld(file, entry);
    const FieldState state = StateOf(entry, held);
    if (state == FieldState::kNeither) {
      left.push_back(name + ": " + *WrittenFieldName(entry.position, entry.old_bytes.size()) +
                     " holds what another program wrote since; left as it is");
      continue;
    }
    if (state == FieldState::kTorn) {
      PutBackField(file, entry, held, name);
      ++put_back;
    }
  }
  if (put_back != 0) {
    FlushPutBack(file, name);
  }
  std::vector<std::string> notes = left;
  if (put_back != 0) {
    notes.push_back("put back in " + file.name +
                    " the old values that a dockward-ports run cut short had begun to "
                    "overwrite, from " +
                    name);
  } else if (left.size() == journal.entries.size() && !left.empty()) {
    notes.push_back(name + ": no field of " + file.name +
                    " holds what its run found or wrote; nothing put back, removed");
  } else {
    notes.push_back(name + ": its run was cut short before its writes reached " + file.name +
                    "; removed");
  }
  return notes;
}

// dockward-ports 1.0 put back every field of a journal that named the open file, its run having
// written no other: that is still right where the file is the one it named. Where the name is
// another's (another file, or the same one on a disk mounted again under another number),
// nothing tells which it is, and the journal is left for the operator, with writes refused.
JournalRecovery RecoverEarlierJournal(DataFile& file, const EarlierJournal& journal,
                                      const std::string& name) {
  const std::optional<FileIdentity> identity = file.files->IdentityOf(file.handle);
  if (!identity || *identity != journal.identity) {
    return {JournalFound::kNotAJournal,
            {name + " is the journal of a dockward-ports 1.0 run cut short on another file than " +
             file.name + ", or on the same one before its disk was mounted again; left as it is"}};
  }
  std::size_t put_back = 0;
  for (const JournalEntry& entry : journal.entries) {
    const HeldField held = ReadHeld(file, entry);
    if (held.bytes != entry.old_bytes) {
      PutBackField(file, entry, held, name);
      ++put_back;
    }
  }
  if (put_back == 0) {
    return {JournalFound::kDealtWith,
            {name + ": its dockward-ports 1.0 run was cut short before its writes reached " +
             file.name + "; removed"}};
  }
  FlushPutBack(file, name);
  return {JournalFound::kDealtWith,
          {"put back in " + file.name +
           " the old values that a dockward-ports 1.0 run cut short had begun to overwrite, "
           "from " +
           name}};
}

// The notes of what is no journal of any dockward-ports: a file of another kind, and bytes that
// are none.
std::string OtherKindNote(const std::string& name, FileKind kind) {
  return name + " is " + KindText(kind) + ", not a journal of dockward-ports; left as it is";
}

std::string NoJournalInNote(const std::string& name) {
  return name + " holds no journal of dockward-ports; left as it is";
}

} // namespace

std::optional<std::string> NoJournalNote(const std::string& name, const FoundJournal& found) {
  if (found.kind == FileKind::kNothing) {
    return std::nullopt;
  }
  if (found.kind != FileKind::kRegular) {
    return OtherKindNote(name, found.kind);
  }
  if (DecodeJournal(found.bytes).shape != JournalShape::kNotAJournal ||
      DecodeEarlierJournal(found.bytes)) {
    return std::nullopt;
  }
  return NoJournalInNote(name);
}

JournalRecovery RecoverJournal(DataFile& file, ScriptOutput* err) {
  const std::string name = JournalName(file);
  const FoundJournal found = ReadJournalFile(*file.files, name);
  if (found.kind == FileKind::kNothing) {
    return {};
  }
  if (found.kind != FileKind::kRegular) {
    return {JournalFound::kNotAJournal, {OtherKindNote(name, found.kind)}};
  }
  const DecodedJournal decoded = DecodeJournal(found.bytes);
  JournalRecovery recovery;
  switch (decoded.shape) {
  case JournalShape::kNotAJournal: {
    const std::optional<EarlierJournal> earlier = DecodeEarlierJournal(found.bytes);
    if (!earlier) {
      return {JournalFound::kNotAJournal, {NoJournalInNote(name)}};
    }
    recovery = RecoverEarlierJournal(file, *earlier, name);
    if (recovery.found == JournalFound::kNotAJournal) {
      return recovery;
    }
    break;
  }
  case JournalShape::kTorn:
    recovery = {JournalFound::kTorn,
                {name +
                 " was torn: its run ended before it wrote any field "
                 "of " +
                 file.name + "; removed"}};
    break;
  case JournalShape::kWhole:
    recovery = {JournalFound::kDealtWith, PutBackWhole(file, decoded.journal, name)};
    break;
  }
  RemoveJournal(file, name);
  for (const std::string& note : recovery.notes) {
    ReportNote(err, note);
  }
  return recovery;
}

void RefuseBesideNoJournal(const DataFile& file, const JournalRecovery& recovery) {
  if (recovery.found == JournalFound::kNotAJournal) {
    RaiseError(errors::kPathFileAccess,
               recovery.notes.front() + "; nothing written to " + file.name);
  }
}

} // namespace dockward::ports
