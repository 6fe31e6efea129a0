#include "dockward_ports/transaction/data_file_lock.h"

#include "dockward_ports/output/problem_report.h"
#include "services/error.h"

#include <string>

namespace dockward::ports {

namespace {

constexpr int kQuietWaitMs = 1000;
constexpr int kLongestWaitMs = 30000;

// Whether the lock was taken within wait_ms; a failure of the system raises its number.
bool TakeLock(DataFile& file, int wait_ms) {
  const SysResult taken = file.files->Lock(file.handle, wait_ms);
  if (taken.Failed()) {
    const int number = file.files->Failure(taken.error, FileOperation::kOpen).error_number;
    RaiseError(number, file.name + " can't be locked: " + NumberedErrorText(number));
  }
  return taken.value != 0;
}

} // namespace

// A data file that could only be opened for reading can't be written, nor locked for writing:
// it fails as its first write would.
DataFileLock::DataFileLock(DataFile& file, ScriptOutput* err) : file_(file) {
  if (file_.access == FileAccess::kReadOnly) {
    RaiseFileError(errors::kPathFileAccess, file_.name);
  }
  if (TakeLock(file_, kQuietWaitMs)) {
    return;
  }
  ReportNote(err, "waiting for another dockward-ports run to finish with " + file_.name);
  err->Flush();
  if (!TakeLock(file_, kLongestWaitMs - kQuietWaitMs)) {
    RaiseError(errors::kPathFileAccess, "another dockward-ports run held " + file_.name +
                                            " for 30 seconds; gave up, nothing written");
  }
}

DataFileLock::~DataFileLock() {
  if (file_.IsOpen()) {
    file_.files->Unlock(file_.handle);
  }
}

} // namespace dockward::ports
