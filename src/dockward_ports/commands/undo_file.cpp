/*
 * Builds the undo text for all ports in memory and creates the file only once no port has a
 * refusal, so a refused value leaves no file behind.
 */
#include "dockward_ports/commands/undo_file.h"

#include "dockward_ports/output/exit_status.h"
#include "dockward_ports/script_format/restore_line.h"
#include "dockward_ports/transaction/undo_file_creation.h"
#include "services/error.h"

namespace dockward::ports {

void WriteUndoFile(FileSystem& files, std::string_view subcommand, const std::string& name,
                   const PortBook& book) {
  std::string lines;
  for (const auto& [port, state] : book.Ports()) {
    const RestoreLine restore = MakeRestoreLine(port, state.changed, state.stored);
    // The message names just the first refusal of the first port that has one.
    if (!restore.refusals.empty()) {
      RaiseError(kCannotCreate, std::string(subcommand) + ": " + name + ": " +
                                    restore.refusals.front() +
                                    ", which apply can't put back; nothing written");
    }
    lines += restore.text;
  }
  // Also reached with no lines at all, which makes the empty file.
  CreateUndoFile(files, std::string(subcommand) + ": " + name, name, lines);
}

} // namespace dockward::ports
