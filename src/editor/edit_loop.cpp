/*
 * Repeats load, show, read and run for the session's port until a command sets the quit flag,
 * filling the same record again in each pass.
 */
#include "editor/edit_loop.h"

#include "datafile/port_record.h"
#include "editor/command_prompt.h"
#include "editor/record_screen.h"

#include <string>

namespace dockward {

void RunEditLoop(Session& session) {
  PortRecord record;
  while (!session.quit) {
    LoadPortRecord(*session.file, *session.console, session.port, record);
    ShowRecordScreen(*session.console, record);
    const std::string key = ReadCommandKey(session);
    DispatchCommand(session, record, key);
  }
}

} // namespace dockward
