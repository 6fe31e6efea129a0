#pragma once

// The way back from a run that changes the data file: before the first byte of it is written,
// the lines of apply's input that put back every value the run is about to change, one line a
// port, in a file of their own on the medium.

#include "dockward_ports/port_book.h"
#include "services/platform/platform.h"

#include <string>
#include <string_view>

namespace dockward::ports {

// Writes the undo file of the changes that book holds, as the subcommand is about to write
// them, and brings it to the medium; empty when there is nothing to change. The file must not
// exist yet: it is created exclusively, never through a link at its name and never waiting on
// what holds the name (a FIFO), and raises 73 when anything has the name or the file can't be
// created or written; also, before creating it, when an old value is one that apply would
// refuse (an empty name, a damaged number), so that an undo file always puts its run back. The
// subcommand then writes nothing.
void WriteUndoFile(FileSystem& files, std::string_view subcommand, const std::string& name,
                   const PortBook& book);

// One run's watch over the undo file it creates, from the run's start to its end: a run that
// fails removes it again, so that the same command can be run again, and one that succeeds
// keeps it, empty too where nothing changed. Only the file that WriteUndoFile created during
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
  friend class UndoFile;

  FileSystem& files_;
  std::string created_;
  UndoFileWatch* outer_;
};

} // namespace dockward::ports
