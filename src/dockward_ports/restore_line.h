#pragma once

// The way back from one state of a port's record to another, as a line of apply's input: what
// diff prints and what an undo file holds.

#include "datafile/port_record.h"

#include <cstdint>
#include <string>

namespace dockward::ports {

// The line that makes a port whose record holds from hold what to holds: port, then each
// writable key whose value differs, with to's value; empty when none differs. The keys stand
// in an order in which the rules take them one after another, since a stock may have to wait
// for its production to grow first; a value that the rules refuse in any order comes last.
std::string RestoreLine(std::int16_t port, const PortBytes& from, const PortBytes& to);

} // namespace dockward::ports
