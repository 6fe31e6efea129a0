#include "dockward_ports/transaction/undo_file_creation.h"

#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/output/problem_report.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <cstdint>
#include <span>

namespace dockward::ports {

namespace {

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
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const int number = WriteWholeFile(files, handle, bytes);
  files.Close(handle);
  if (number != 0) {
    static_cast<void>(RemoveUndoFile(files, name));
    RaiseNumber(where, number);
  }
}

int RemoveUndoFile(FileSystem& files, const std::string& name) {
  if (const SysResult removed = files.Remove(name); removed.Failed()) {
    return files.Failure(removed.error, FileOperation::kWrite).error_number;
  }
  const SysResult flushed = files.FlushDirectory(name);
  return flushed.Failed() ? files.Failure(flushed.error, FileOperation::kFlush).error_number : 0;
}

} // namespace dockward::ports
