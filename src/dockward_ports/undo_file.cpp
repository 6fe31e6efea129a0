#include "dockward_ports/undo_file.h"

#include "dockward_ports/exit_status.h"
#include "dockward_ports/problem_report.h"
#include "dockward_ports/restore_line.h"
#include "services/error.h"
#include "services/file/whole_file.h"

#include <span>

namespace dockward::ports {

namespace {

// The watch of the run going on, which a created undo file is told to; none outside a run.
UndoFileWatch* current_watch = nullptr;

} // namespace

class UndoFile {
public:
  // Nothing is asked of the name before it is created: a look would follow a link or wait on a
  // FIFO, and exclusive creation refuses whatever holds the name, in one step.
  UndoFile(FileSystem& files, std::string_view subcommand, const std::string& name)
      : files_(files), where_(std::string(subcommand) + ": " + name) {
    const SysResult created = files_.CreateNew(name);
    if (created.Failed()) {
      if (files_.IsNameTaken(created.error)) {
        RaiseError(kCannotCreate, where_ + " already exists, nothing written");
      }
      RaiseNumber(files_.Failure(created.error, FileOperation::kOpen).error_number);
    }
    handle_ = static_cast<int>(created.value);
    if (current_watch != nullptr) {
      current_watch->created_ = name;
    }
  }
  UndoFile(const UndoFile&) = delete;
  UndoFile& operator=(const UndoFile&) = delete;
  ~UndoFile() { files_.Close(handle_); }

  void Write(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    if (const int number = WriteWholeFile(files_, handle_, bytes); number != 0) {
      RaiseNumber(number);
    }
  }

private:
  [[noreturn]] void RaiseNumber(int number) {
    RaiseError(kCannotCreate, where_ + ": " + NumberedErrorText(number) + ", nothing written");
  }

  FileSystem& files_;
  std::string where_;
  int handle_ = -1;
};

void WriteUndoFile(FileSystem& files, std::string_view subcommand, const std::string& name,
                   const PortBook& book) {
  std::string lines;
  for (const auto& [port, state] : book.Ports()) {
    const RestoreLine restore = MakeRestoreLine(port, state.changed, state.stored);
    if (!restore.refusals.empty()) {
      RaiseError(kCannotCreate, std::string(subcommand) + ": " + name + ": " +
                                    restore.refusals.front() +
                                    ", which apply can't put back; nothing written");
    }
    lines += restore.text;
  }
  UndoFile(files, subcommand, name).Write(lines);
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
