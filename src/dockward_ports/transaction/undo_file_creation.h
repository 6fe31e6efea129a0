#pragma once

// The undo file on the medium: created where nothing has its name yet, written whole and
// brought to the medium with its directory; and removed again by a run that fails.

#include "services/platform/platform.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// Creates the file name, exclusively, never through a link at its name and never waiting on
// what holds the name (a FIFO), writes text into it and brings it and its directory to the
// medium. Raises 73, with a message that begins with where, when anything has the name or the
// file can't be created or written.
void CreateUndoFile(FileSystem& files, std::string_view where, const std::string& name,
                    std::string_view text);

// Past the commit point the run's changes are on the disk, whatever fails after: the undo file
// it created is then the way back to the file as it was, and stays whatever the run's status.
void KeepUndoFileOfTheRun();

// One run's watch over the undo file it creates, from the run's start to its end: a run that
// fails removes it again, so that the same command can be run again, and one that succeeds
// keeps it, empty too where nothing changed. Only the file that CreateUndoFile created during
// the watch is ever removed, never one that had the name before.
class UndoFileWatch {
public:
  explicit UndoFileWatch(FileSystem& files);
  UndoFileWatch(const UndoFileWatch&) = delete;
  UndoFileWatch& operator=(const UndoFileWatch&) = delete;
  ~UndoFileWatch();

  // Removes the undo file of the run, if it made one, and brings its directory to the medium.
  void RemoveCreated();

private:
  friend void CreateUndoFile(FileSystem& files, std::string_view where, const std::string& name,
                             std::string_view text);
  friend void KeepUndoFileOfTheRun();

  FileSystem& files_;
  std::string created_;
  UndoFileWatch* outer_;
};

} // namespace dockward::ports
