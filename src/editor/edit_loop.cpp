/*
 * Repeats load, show, ask and edit around one shared record until the session quits.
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
    // File and console must be set: a default Session holds null.
    LoadAndShowRecordScreen(*session.file, *session.console, session.port, record);
    const std::string key = ReadCommandKey(session);
    DispatchCommand(session, record, key);
  }
}

} // namespace dockward
