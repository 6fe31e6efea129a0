/*
 * Swaps a handler that only notes the signal in for those of the ending signals, and later puts
 * the old ones back and raises what was noted. The two calls share the state below, so a hold
 * comes first and its release after it.
 */
#include "dockward_ports/transaction/signal_hold.h"

#include <array>
#include <csignal>

namespace dockward::ports {

namespace {

constexpr std::array kHeldSignals = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGQUIT
    SIGQUIT,
#endif
};

volatile std::sig_atomic_t arrived = 0;
bool holding = false;

using Handler = void (*)(int);
std::array<Handler, kHeldSignals.size()> previous{};

extern "C" void NoteSignal(int signal_number) {
  arrived = signal_number;
}

} // namespace

void HoldEndingSignals() {
  if (holding) {
    // A second hold would otherwise save NoteSignal itself as the previous handler and lose the
    // real one.
    return;
  }
  holding = true;
  arrived = 0;
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    previous[i] = std::signal(kHeldSignals[i], NoteSignal);
  }
}

void ActOnHeldSignal() {
  if (!holding) {
    return;
  }
  holding = false;
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    std::signal(kHeldSignals[i], previous[i] == SIG_ERR ? SIG_DFL : previous[i]);
  }
  // Raised only after the handlers are back, or NoteSignal would just note it again. Of several
  // signals held, the last to arrive is the one raised.
  if (arrived != 0) {
    std::raise(arrived);
  }
}

} // namespace dockward::ports
