#include "dockward_ports/transaction/undo_file_creation.h"

#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <cstdint>
#include <span>

namespace dockward::ports {

namespace {

// The watch of the run going on, which a created undo file is told to; none outside a run.
UndoFileWatch* current_watch = nullptr;

[[noreturn]] void RaiseNumber(std::string_view where, int number) {
  RaiseError(kCannotCreate,
             std::string(where) + ": " + NumberedErrorText(number) + ", nothing written");
}

} // namespace

// Nothing is asked of the name before it is created: a look would follow a link or wait on a
// FIFO, and exclusive creation refuses whatever holds the name, in one step.
void CreateUndoFile(FileSystem& files, std::string_view where, const std::string& name,
                    std::string_view text) {
  const SysResult created = files.CreateExclusiveAndFlushDirectory(name);
  if (created.Failed()) {
    if (files.IsNameTaken(created.error)) {
      RaiseError(kCannotCreate, std::string(where) + " already exists, nothing written");
    }
    RaiseNumber(where, files.Failure(created.error, FileOperation::kOpen).error_number);
  }
  const int handle = static_cast<int>(created.value);
  if (current_watch != nullptr) {
    current_watch->created_ = name;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const int number = WriteWholeFile(files, handle, bytes);
  files.Close(handle);
  if (number != 0) {
    RaiseNumber(where, number);
  }
}

void KeepUndoFileOfTheRun() {
  if (current_watch != nullptr) {
    current_watch->created_.clear();
  }
}

UndoFileWatch::UndoFileWatch(FileSystem& files) : files_(files), outer_(current_watch) {
  current_watch = this;
}

UndoFileWatch::~UndoFileWatch() {
  current_watch = outer_;
}

// A removal that fails leaves the file for the user to see; the run's own failure is what it
// reports.
void UndoFileWatch::RemoveCreated() {
  if (created_.empty()) {
    return;
  }
  if (!files_.Remove(created_).Failed()) {
    files_.FlushDirectory(created_);
  }
  created_.clear();
}

} // namespace dockward::ports
