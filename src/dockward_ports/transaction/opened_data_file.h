#pragma once

#include "dockward_ports/output/script_output.h"
#include "services/file/data_file.h"
#include "services/platform/platform.h"

#include <string>
#include <utility>
#include <vector>

namespace dockward::ports {

// What was found at the journal's name, and done with it.
enum class JournalFound {
  kNone,
  // Removed: every field as the run found it, put back where it was not, or left where
  // another program has written it since.
  kDealtWith,
  kTorn,
  // Left untouched: no run may write beside it.
  kNotAJournal,
};

struct JournalRecovery {
  JournalFound found = JournalFound::kNone;
  // One line each of what was done, as err and check tell it.
  std::vector<std::string> notes;
};

// The data file of the current directory, opened exactly as dockward opens it (whatever the
// case of its name, with the same fall-backs of access, never created) and closed when the
// subcommand is done with it; the runner opens it, through DataFileAccess, for every subcommand
// that uses it. A journal that a run cut short left beside it is dealt with first, saying so
// on err, so that no subcommand sees the half of a run's changes.
class OpenedDataFile {
public:
  OpenedDataFile(FileSystem& files, ScriptOutput* err);

  DataFile& File() { return open_.file; }
  // What was found at the journal's name, and done with it.
  const JournalRecovery& Recovery() const { return recovery_; }

private:
  // Closed also when dealing with the journal fails.
  struct ClosedAtEnd {
    DataFile file;
    explicit ClosedAtEnd(DataFile opened) : file(std::move(opened)) {}
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
    ~ClosedAtEnd() { CloseDataFile(file); }
  };

  ClosedAtEnd open_;
  JournalRecovery recovery_;
};

} // namespace dockward::ports
