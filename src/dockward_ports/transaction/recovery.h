#pragma once

// Putting back what a run that was cut short left half written, from its journal.

#include "dockward_ports/output/script_output.h"
#include "dockward_ports/transaction/journal.h"
#include "dockward_ports/transaction/opened_data_file.h"
#include "services/file/data_file.h"

#include <optional>
#include <string>
#include <vector>

namespace dockward::ports {

// The note for what stands at the journal's name and is no journal of any dockward-ports (a
// file of another kind, or bytes that are none); nothing for a journal, whole or torn, or for
// nothing at all.
std::optional<std::string> NoJournalNote(const std::string& name, const FoundJournal& found);

// Finds what stands at the journal's name beside file and deals with it: a whole journal's
// fields are put back where the run's writes reached, a torn one is removed, and either way the
// notes go to err. Anything else is left untouched, without a note: writing is then refused
// (see RefuseBesideNoJournal). The caller holds the lock. A failure raises its number, and the
// journal stays for the next run.
JournalRecovery RecoverJournal(DataFile& file, ScriptOutput* err);

// Raises 75, naming what stands at the journal's name, where it is no journal.
void RefuseBesideNoJournal(const DataFile& file, const JournalRecovery& recovery);

} // namespace dockward::ports
