#pragma once

// Holds back the signals that end a process from just before the changes are written to the
// end of the run, so that an interrupt can't leave some of them in the file and not the
// others, nor cut short the output that tells what was written: a signal that arrived
// meanwhile takes its course once the run has said everything.

namespace dockward::ports {

// From here on the signals are noted, not acted on.
void HoldEndingSignals();

// Puts the signals' handling back as it was and raises the one that arrived while they were
// held, if any; nothing when none were held.
void ActOnHeldSignal();

} // namespace dockward::ports
