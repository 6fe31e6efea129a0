/*
 * Turns each changed port of the book into a line that restores its stored values, and writes the
 * lines to a newly created file. All lines are gathered in memory first, so an old value that
 * can't be restored is refused before the disk is touched. Failures to create or write the file,
 * like those refusals, are raised as kCannotCreate with a message that nothing was written.
 */
#include "dockward_ports/undo_file.h"

#include "dockward_ports/exit_status.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/restore_line.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <span>

namespace dockward::ports {

namespace {

class UndoFile {
public:
  UndoFile(FileSystem& files, std::string_view subcommand, const std::string& name)
      : files_(files), where_(std::string(subcommand) + ": " + name) {
    // Asked first, so that a file that is there is named as such; creating it exclusively
    // still refuses one that appears meanwhile.
    const SysResult existing = files_.Open(name, FileAccess::kReadOnly);
    if (!existing.Failed()) {
      files_.Close(static_cast<int>(existing.value));
      RaiseError(kCannotCreate, where_ + " already exists, nothing written");
    }
    const SysResult created = files_.CreateExclusiveAndFlushDirectory(name);
    if (created.Failed()) {
      RaiseFailure(created.error, FileOperation::kOpen);
    }
    // Set only once creation has succeeded: when the constructor raises, the destructor doesn't
    // run, so no invalid handle is closed.
    handle_ = static_cast<int>(created.value);
  }
  // The object owns its handle, and a copy would close it a second time.
  UndoFile(const UndoFile&) = delete;
  UndoFile& operator=(const UndoFile&) = delete;
  ~UndoFile() { files_.Close(handle_); }

  void Write(std::string_view text) {
    // A view of the caller's characters as bytes, not a copy; the text must last until the write
    // returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    if (const int number = WriteWholeFile(files_, handle_, bytes); number != 0) {
      RaiseNumber(number);
    }
  }

private:
  // Turns a platform error into an error number first; WriteWholeFile gives such a number already,
  // so Write goes straight to RaiseNumber.
  [[noreturn]] void RaiseFailure(int error, FileOperation operation) {
    RaiseNumber(files_.Failure(error, operation).error_number);
  }
  [[noreturn]] void RaiseNumber(int number) {
    RaiseError(kCannotCreate, where_ + ": " + NumberedErrorText(number) + ", nothing written");
  }

  FileSystem& files_;
  std::string where_;
  int handle_ = -1;
};

} // namespace

void WriteUndoFile(FileSystem& files, std::string_view subcommand, const std::string& name,
                   const PortBook& book) {
  std::string lines;
  for (const auto& [port, state] : book.Ports()) {
    const RestoreLine restore = MakeRestoreLine(port, state.changed, state.stored);
    // One refusal stops the whole run, and only the first is told.
    if (!restore.refusals.empty()) {
      RaiseError(kCannotCreate, std::string(subcommand) + ": " + name + ": " +
                                    restore.refusals.front() +
                                    ", which apply can't put back; nothing written");
    }
    lines += restore.text;
  }
  // The temporary lasts to the end of this statement, so the file is closed before the function
  // returns, also when Write raises. With no changed ports, lines is empty and an empty file is
  // still created.
  UndoFile(files, subcommand, name).Write(lines);
}

} // namespace dockward::ports
