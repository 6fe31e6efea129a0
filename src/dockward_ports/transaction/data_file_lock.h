#pragma once

// The lock that lets one dockward-ports run at a time write the data file: taken before the
// records that a run writes are read for the last time, and given up once its journal is gone.
// Another run waits for it; the game and dockward, which never ask for it, are never held up.

#include "dockward_ports/output/script_output.h"
#include "services/file/data_file.h"

namespace dockward::ports {

class DataFileLock {
public:
  // Waits for the lock, saying so on err after a second; after half a minute raises 75.
  DataFileLock(DataFile& file, ScriptOutput* err);
  DataFileLock(const DataFileLock&) = delete;
  DataFileLock& operator=(const DataFileLock&) = delete;
  ~DataFileLock();

private:
  DataFile& file_;
};

} // namespace dockward::ports
