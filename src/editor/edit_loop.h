#pragma once

#include "editor/session.h"

namespace dockward {

// The editor's passes until "Q": each loads the record afresh, shows it, reads the command
// and runs it, so that the screen always shows what the file holds.
void RunEditLoop(Session& session);

} // namespace dockward
