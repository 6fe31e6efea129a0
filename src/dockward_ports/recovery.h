#pragma once

// Putting back what a run that was cut short left half written, from its journal.

#include "dockward_ports/journal.h"
#include "dockward_ports/script_output.h"
#include "services/file/data_file.h"

namespace dockward::ports {

// Writes the journal's old bytes into the file and brings them to the medium: the error
// number, 0 when done.
int PutBack(DataFile& file, const Journal& journal);

// Finds the journal beside file and, when it is whole and names this file, puts its old bytes
// back; then removes it and says so on err. A torn journal, or one of another file, is removed
// without putting anything back. The caller holds the lock. Gives whether there was a journal;
// a failure raises its number, and the journal stays for the next run.
bool RecoverJournal(DataFile& file, ScriptOutput* err);

} // namespace dockward::ports
